#include "app/single_instance.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace morvane::app {
namespace {

struct TempFolder {
  std::string path;
  TempFolder() {
    char pattern[] = "/tmp/morvane-instance-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
};

// A second process claiming the folder (flock locks belong to open files, so a claim from this
// process would look like another process anyway; a child is what the app meets).
// Returns 0 when the child found another holder and knocked, 1 when it became the first.
int claim_in_child(const std::string& folder, const std::string& runtime = "") {
  const pid_t child = fork();
  if (child == 0) {
    auto instance = SingleInstance::claim(folder, runtime);
    _exit(!instance ? 2 : instance->first() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, FirstHoldsTheFolderAndHearsEveryLaterLaunch) {
  TempFolder home;
  const std::string data = home.path + "/data/com.example.app";
  auto first = SingleInstance::claim(data, "");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->first());
  ASSERT_GE(first->knock_fd(), 0);
  EXPECT_FALSE(first->take_knocks());

  EXPECT_EQ(claim_in_child(data), 0);  // found us and knocked
  EXPECT_TRUE(first->take_knocks());
  EXPECT_FALSE(first->take_knocks());
}

TEST(SingleInstance, TheFolderIsFreeAgainOnceTheHolderEnds) {
  TempFolder home;
  const std::string data = home.path + "/data";
  {
    auto first = SingleInstance::claim(data, "");
    ASSERT_TRUE(first);
  }
  EXPECT_EQ(claim_in_child(data), 1);
  // A holder that died without cleaning up (its socket file is left behind) does not block either.
  const pid_t child = fork();
  if (child == 0) {
    auto instance = SingleInstance::claim(data, "");
    _exit(instance && instance->first() ? 0 : 1);  // _exit: the socket file stays
  }
  int status = 0;
  waitpid(child, &status, 0);
  auto again = SingleInstance::claim(data, "");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->first());
}

TEST(SingleInstance, DifferentFoldersNeverMeet) {
  TempFolder home;
  auto first = SingleInstance::claim(home.path + "/a", "");
  ASSERT_TRUE(first);
  EXPECT_EQ(claim_in_child(home.path + "/b"), 1);
  EXPECT_FALSE(first->take_knocks());
}

TEST(SingleInstance, LongFolderUsesTheRuntimeFolderForItsSocket) {
  TempFolder home;
  const std::string data = home.path + "/" + std::string(120, 'd');
  const std::string runtime = home.path + "/run";
  std::filesystem::create_directories(runtime);
  auto first = SingleInstance::claim(data, runtime);
  ASSERT_TRUE(first);
  ASSERT_GE(first->knock_fd(), 0);
  EXPECT_EQ(claim_in_child(data, runtime), 0);
  EXPECT_TRUE(first->take_knocks());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(runtime), {}), 1);
}

}  // namespace
}  // namespace morvane::app
