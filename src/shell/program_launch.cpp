/*
 * Resolves a command's program against a list of absolute folders, then starts it with
 * posix_spawn. The child gets its standard streams on /dev/null, no other descriptor of the app,
 * an empty signal mask, default SIGPIPE handling and, when asked, a new session. find_program
 * reports an errno, which launch turns into text with os_error_text. SpawnSettings holds the two
 * spawn attribute objects for one launch call only.
 */
#include "shell/program_launch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

extern char** environ;

namespace morvane::shell {
namespace {

// Builds the null-terminated argv that posix_spawn expects. The pointers borrow the strings of
// `command`, so the result must not outlive it. The const_cast is there only because posix_spawn
// takes char* pointers.
std::vector<char*> c_argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// posix_spawn's two attribute objects, released however the start ends.
class SpawnSettings {
 public:
  // Stdin is opened read-only and stdout/stderr write-only on /dev/null, so the child neither
  // reads the app's input nor writes into its output.
  explicit SpawnSettings(bool own_session) {
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
    // Whatever the app holds open, close-on-exec or not, stays with the app.
    posix_spawn_file_actions_addclosefrom_np(&actions_, 3);

    // The mask is set while the set is still empty, so the child starts with nothing blocked,
    // whatever the launching thread blocks. SIGPIPE is added afterwards, so it lands only in the
    // set reset to its default action: a SIGPIPE the app ignores is handled normally again in the
    // child.
    posix_spawnattr_init(&attributes_);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes_, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes_, &signals);
    // POSIX_SPAWN_SETSID gives the child a new session, which also makes it a process group leader
    // with no controlling terminal.
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (own_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes_, flags);
  }
  ~SpawnSettings() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

// For example, ENOENT on Linux gives "No such file or directory (os error 2)".
std::string os_error_text(int error_number) {
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

// A name containing "/" is returned unchecked, so a missing file is reported by the spawn itself.
// An empty search_path falls back to $PATH, and to a fixed list when $PATH is unset or empty.
std::expected<std::string, int> find_program(const std::string& name, std::string_view search_path) {
  if (name.find('/') != std::string::npos) return name;
  std::string_view folders = search_path;
  if (folders.empty()) {
    const char* path = std::getenv("PATH");
    folders = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  }
  // Stays ENOENT unless some folder held a regular file that is not executable, which turns it
  // into EACCES. For example, with "/opt:/usr/bin", a non-executable /opt/tool and no
  // /usr/bin/tool, the result is EACCES. An executable file found in a later folder still wins.
  int error_number = ENOENT;
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    // Takes one segment off the front; when no colon is left, the remainder is the last folder and
    // the loop ends after it.
    folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    if (!folder.starts_with('/')) continue;  // "", "." and relative folders depend on the working directory
    std::string candidate = std::string(folder) + "/" + name;
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts; directories and missing
    // entries are skipped.
    if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    error_number = EACCES;
  }
  return std::unexpected(error_number);
}

std::expected<pid_t, std::string> launch(const std::vector<std::string>& command, const LaunchOptions& options) {
  // `command` must not be empty: front() on an empty vector is undefined.
  const auto program = find_program(command.front(), options.search_path);
  if (!program) return std::unexpected(os_error_text(program.error()));

  // Declared before the spawn and destroyed at the end of the function, so the attribute objects
  // are released on every return path.
  const SpawnSettings settings(options.own_session);
  std::vector<char*> argv = c_argv(command);
  pid_t child = 0;
  // glibc starts the child with vfork semantics and reports a failed exec here.
  const int error_number =
      ::posix_spawn(&child, program->c_str(), settings.actions(), settings.attributes(), argv.data(), environ);
  // `child` holds a process id only when error_number is 0.
  if (error_number != 0) return std::unexpected(os_error_text(error_number));
  return child;
}

}  // namespace morvane::shell
