#include "shell/started_programs.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace morvane::shell {
namespace {

TEST(StartedPrograms, EndAllEmptiesTheTableAndEndsEachProgram) {
  pid_t sleeper = 0;
  char sleep_path[] = "/bin/sleep";
  char seconds[] = "600";
  char* argv[] = {sleep_path, seconds, nullptr};
  ASSERT_EQ(::posix_spawn(&sleeper, sleep_path, nullptr, nullptr, argv, environ), 0);

  StartedPrograms programs;
  programs.add(sleeper, "sleep");
  programs.add(999'999'999, "already gone");  // failures to end are ignored
  EXPECT_EQ(programs.size(), 2u);

  programs.end_all();
  EXPECT_EQ(programs.size(), 0u);
  EXPECT_EQ(::kill(sleeper, 0), -1);  // ended and reaped
  EXPECT_EQ(errno, ESRCH);

  programs.end_all();  // an empty table is fine
}

}  // namespace
}  // namespace morvane::shell
