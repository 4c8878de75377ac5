/*
 * Drives ShellPlugin through handle as the bridge would, with shell-script stubs standing in for
 * the opener and for named programs. Each test points a PlatformOpener at a scratch StubDirectory,
 * sends an open call through call(), and checks either the answer text or the marker files the
 * stubs leave behind. The default opener is expected to start detached and be answered at once. A
 * program chosen with `with` is answered from another thread after it exits, which is why call()
 * waits on a condition variable. Refused calls must start nothing.
 */
#include "shell/shell_plugin.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace morvane::shell {
namespace {

namespace fs = std::filesystem;
using bridge::Json;

// A scratch directory with stub programs that leave marker files behind.
class StubDirectory {
 public:
  // mkdtemp fills in the XXXXXX inside the buffer and returns it, so name has to stay writable;
  // each object gets a fresh directory of its own.
  StubDirectory() {
    std::string name = (fs::temp_directory_path() / "morvane-shell-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  // Removes the directory together with every stub and marker file in it.
  ~StubDirectory() { fs::remove_all(path_); }

  // Each stub first changes into the scratch directory, so the relative marker names in its body
  // land there; it exits 99 if that fails. Owner-only read, write and execute permissions make it
  // runnable.
  fs::path script(const std::string& name, const std::string& body) const {
    const fs::path file = path_ / name;
    std::ofstream(file) << "#!/bin/sh\ncd '" << path_.string() << "' || exit 99\n" << body;
    fs::permissions(file, fs::perms::owner_all);
    return file;
  }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string read_file(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

// Waits for another process to leave a file; gives up after a generous while.
bool eventually_exists(const fs::path& file) {
  // Polls every 10 ms, up to 1000 times, which is about ten seconds, then checks once more, so a
  // file that appears during the last wait still counts.
  for (int i = 0; i < 1000 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(file);
}

// handled tells whether the plug-in took the command; answer stays empty when nothing responded.
struct Answered {
  bool handled = false;
  std::optional<bridge::CommandAnswer> answer;
};

// Named programs are answered from another thread once they exit: waits for the answer.
Answered call(ShellPlugin& plugin, const std::string& command, bridge::CommandBody body) {
  struct Slot {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<bridge::CommandAnswer> answer;
  };
  // The slot is shared with the respond callback, so it stays alive even if an answer arrives
  // after call has given up and returned.
  const auto slot = std::make_shared<Slot>();
  bridge::PluginInvocation invocation;
  invocation.call.command = command;
  invocation.call.body = std::move(body);
  invocation.respond = [slot](bridge::CommandAnswer answer) {
    std::lock_guard lock(slot->mutex);
    slot->answer = std::move(answer);
    slot->arrived.notify_all();
  };
  Answered result;
  result.handled = plugin.handle(invocation);
  std::unique_lock lock(slot->mutex);
  // Waits only when the command was taken. The predicate returns at once if respond already ran
  // inside handle, and the 60 s limit stops a missing answer from hanging the test.
  if (result.handled) slot->arrived.wait_for(lock, std::chrono::seconds(60), [&] { return slot->answer.has_value(); });
  result.answer = slot->answer;
  return result;
}

std::string error_of(const Answered& answered) {
  // Dereferences the answer without checking it, so callers must pass only answered calls;
  // anything other than an ErrorAnswer holding a string gives the placeholder text.
  const auto* error = std::get_if<bridge::ErrorAnswer>(&*answered.answer);
  return error && error->value.is_string() ? error->value.get<std::string>() : "<not an error text>";
}

bool succeeded(const Answered& answered) {
  const auto* json = answered.answer ? std::get_if<bridge::JsonAnswer>(&*answered.answer) : nullptr;
  // Success means a JsonAnswer whose text is exactly null.
  return json && json->json == "null";
}

TEST(ShellPlugin, RegistersItselfAsShellWithTheLinkOpener) {
  ShellPlugin plugin;
  EXPECT_EQ(plugin.name(), "shell");
  EXPECT_NE(plugin.page_script().find("plugin:shell|open"), std::string_view::npos);
  EXPECT_TRUE(plugin.setup(nullptr).has_value());
}

TEST(ShellPlugin, SetupRejectsBadSettings) {
  ShellPlugin plugin;
  // The open setting is used as a regex anchored with ^ and $, so an unbalanced "(" is reported
  // with the anchored pattern. A number instead of a string is refused outright.
  EXPECT_EQ(plugin.setup({{"open", "("}}).error().rfind("invalid regex ^($: ", 0), 0u);
  EXPECT_FALSE(plugin.setup({{"open", 1}}).has_value());
}

TEST(ShellPlugin, ProgramCommandsAreRefusedAndOthersUnknown) {
  ShellPlugin plugin;
  // Commands that run programs are taken, but they are answered with an ACL refusal rather than
  // left unanswered.
  for (const std::string command : {"execute", "spawn", "kill", "stdin_write"}) {
    const auto answered = call(plugin, command, Json{{"program", "sh"}});
    EXPECT_TRUE(answered.handled);
    EXPECT_EQ(error_of(answered), "Command plugin:shell|" + command + " not allowed by ACL");
  }
  // Command names are matched exactly, so wrong case or unknown names are not taken and nothing
  // answers.
  for (const std::string command : {"Open", "open_url", ""}) {
    const auto answered = call(plugin, command, Json::object());
    EXPECT_FALSE(answered.handled) << command;
    EXPECT_FALSE(answered.answer.has_value());
  }
}

TEST(ShellPlugin, DefaultOpenStartsTheOpenerDetachedWithoutWaiting) {
  const StubDirectory stubs;
  // Records what it got, then holds on until the test lets it go.
  const auto opener = stubs.script("opener", R"(
printf '%s|%s' "$#" "$1" > args.tmp && mv args.tmp args
awk '{print $6}' /proc/$$/stat > session
streams=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2)
echo "$streams" > streams
# Gives up after ten seconds or more, so a start that waits fails the test rather than hangs it.
n=0
while [ ! -e release ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n + 1)); done
touch finished
)");
  ShellPlugin plugin(PlatformOpener{.opener = opener, .program_path = {}});

  // Spaces and quotes in the URL must reach the opener untouched, as one argument.
  const auto answered = call(plugin, "open", Json{{"path", "https://example.com/a b?c=\"d\""}});
  ASSERT_TRUE(answered.handled);
  EXPECT_TRUE(succeeded(answered)) << error_of(answered);
  // The stub blocks until release, so finished being absent right after the answer shows that open
  // did not wait for the opener.
  EXPECT_FALSE(fs::exists(stubs / "finished"));  // it cannot finish before the release below

  ASSERT_TRUE(eventually_exists(stubs / "args"));
  EXPECT_EQ(read_file(stubs / "args"), "1|https://example.com/a b?c=\"d\"");
  ASSERT_TRUE(eventually_exists(stubs / "streams"));
  EXPECT_EQ(read_file(stubs / "streams"), "/dev/null\n/dev/null\n/dev/null\n");
  ASSERT_TRUE(eventually_exists(stubs / "session"));
  // Field 6 of /proc/<pid>/stat is the session id; a value different from ours shows the opener
  // was started in a new session.
  EXPECT_NE(std::stol(read_file(stubs / "session")), static_cast<long>(::getsid(0)));

  // Lets the stub run to its end so it does not linger after the test.
  std::ofstream(stubs / "release").close();
  EXPECT_TRUE(eventually_exists(stubs / "finished"));
}

TEST(ShellPlugin, MissingOpenerGivesTheOsError) {
  ShellPlugin plugin(PlatformOpener{.opener = "/nonexistent/morvane-opener", .program_path = {}});
  const auto answered = call(plugin, "open", Json{{"path", "https://example.com"}});
  EXPECT_EQ(error_of(answered), "Scoped shell IO error: No such file or directory (os error 2)");
}

TEST(ShellPlugin, OpenerThatCannotBeExecutedGivesTheOsError) {
  const StubDirectory stubs;
  const auto opener = stubs.script("opener", "exit 0\n");
  // Removing the execute bits makes the start fail with EACCES (13) instead of ENOENT (2).
  fs::permissions(opener, fs::perms::owner_read | fs::perms::owner_write);
  ShellPlugin plugin(PlatformOpener{.opener = opener, .program_path = {}});
  const auto answered = call(plugin, "open", Json{{"path", "https://example.com"}});
  EXPECT_EQ(error_of(answered), "Scoped shell IO error: Permission denied (os error 13)");
}

TEST(ShellPlugin, NamedProgramRunsToItsEndAndSucceeds) {
  const StubDirectory stubs;
  stubs.script("google-chrome", "sleep 0.2\nprintf '%s|%s' \"$#\" \"$1\" > args\n");
  // The first path entry does not exist, so reaching the stub shows the search goes on to later
  // entries; the opener cannot run, so success can only come from the named program.
  ShellPlugin plugin(PlatformOpener{.opener = "/nonexistent", .program_path = "/nonexistent:" + stubs.path().string()});

  const auto answered = call(plugin, "open", Json{{"path", "https://example.com"}, {"with", "CHROME"}});
  EXPECT_TRUE(succeeded(answered)) << error_of(answered);
  // The stub sleeps before writing args, so finding args here shows the answer waited for the
  // program to exit.
  EXPECT_EQ(read_file(stubs / "args"), "1|https://example.com");  // written before the answer came
}

TEST(ShellPlugin, NamedProgramFailingGivesTheLauncherText) {
  const StubDirectory stubs;
  stubs.script("xdg-open", "exit 1\n");
  ShellPlugin plugin(PlatformOpener{.opener = "/nonexistent", .program_path = stubs.path().string()});
  const auto answered = call(plugin, "open", Json{{"path", "tel:12\xc3\xa9"}, {"with", "xdg-open"}});
  // A nonzero exit is reported with the quoted program, the argument and the raw wait status; exit
  // code 1 shows as 256 because the status keeps the exit code in its high byte. Bytes outside
  // ASCII in the argument appear as \x escapes.
  EXPECT_EQ(error_of(answered),
            R"(Scoped shell IO error: Launcher "xdg-open" "tel:12\xc3\xa9" failed with WaitStatus(256))");
}

TEST(ShellPlugin, NamedProgramNotInstalledGivesTheOsError) {
  const StubDirectory stubs;
  ShellPlugin plugin(PlatformOpener{.opener = "/nonexistent", .program_path = stubs.path().string()});
  const auto answered = call(plugin, "open", Json{{"path", "https://example.com"}, {"with", "firefox"}});
  // No firefox stub exists in the only path entry, so the search ends in ENOENT.
  EXPECT_EQ(error_of(answered), "Scoped shell IO error: No such file or directory (os error 2)");
}

TEST(ShellPlugin, RefusedCallsOpenNothing) {
  const StubDirectory stubs;
  const auto opener = stubs.script("opener", "touch opened\n");
  stubs.script("safari", "touch opened\n");
  ShellPlugin plugin(PlatformOpener{.opener = opener, .program_path = stubs.path().string()});
  // Each body is refused before anything starts. A tel number with "+" fails the default pattern,
  // which needs a word character right after the scheme. An empty path fails even with a valid
  // program. An unknown program and a missing path are reported as argument errors.
  const std::vector<std::pair<Json, std::string>> cases{
      {Json{{"path", "tel:+8613800000000"}},
       R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"},
      {Json{{"path", ""}, {"with", "Safari"}},
       R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)"},
      {Json{{"path", "https://example.com"}, {"with", "lynx"}},
       "invalid args `with` for command `open`: unknown program lynx"},
      {Json::object(), "invalid args `path` for command `open`: command open missing required key path"},
  };
  for (const auto& [body, text] : cases) EXPECT_EQ(error_of(call(plugin, "open", body)), text) << body;

  // Setting open to false turns the pattern into disabled^, which even a valid URL fails.
  ASSERT_TRUE(plugin.setup({{"open", false}}).has_value());
  EXPECT_EQ(error_of(call(plugin, "open", Json{{"path", "https://example.com"}})),
            "Scoped command argument at position 0 was found, but failed regex validation disabled^");
  // Neither stub ran for any of the refused calls.
  EXPECT_FALSE(fs::exists(stubs / "opened"));
}

}  // namespace
}  // namespace morvane::shell
