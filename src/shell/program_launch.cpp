#include "shell/program_launch.hpp"

#include "shell/launcher_text.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <utility>

extern char** environ;

namespace morvane::shell {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  ~FileDescriptor() { reset(); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

std::vector<char*> c_argv(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  return argv;
}

std::unexpected<std::string> os_error(int error_number) { return std::unexpected(os_error_text(error_number)); }

pid_t wait_for(pid_t child, int& status) {
  pid_t result;
  do result = ::waitpid(child, &status, 0);
  while (result < 0 && errno == EINTR);
  return result;
}

// Between fork and exec: async-signal-safe calls only.
[[noreturn]] void exit_reporting(int report_fd, int error_number) {
  ssize_t ignored = ::write(report_fd, &error_number, sizeof error_number);
  (void)ignored;
  ::_exit(127);
}

void put_on(int source, int target) {
  if (source == target)
    ::fcntl(target, F_SETFD, 0);  // keep it open across exec
  else
    ::dup2(source, target);
}

std::expected<std::string, int> find_program(const std::string& name, std::string_view search_path) {
  if (name.find('/') != std::string::npos) return name;
  std::string_view directories = search_path;
  if (directories.empty()) {
    const char* path = std::getenv("PATH");
    directories = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  }
  int error_number = ENOENT;
  while (!directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    directories = colon == std::string_view::npos ? std::string_view{} : directories.substr(colon + 1);
    if (directory.empty()) continue;  // never the working directory
    std::string candidate = std::string(directory) + "/" + name;
    struct stat info {};
    if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    error_number = EACCES;
  }
  return std::unexpected(error_number);
}

}  // namespace

std::string os_error_text(int error_number) {
  return std::generic_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

std::expected<void, std::string> start_detached(const std::vector<std::string>& command) {
  std::vector<char*> argv = c_argv(command);
  const FileDescriptor null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
  if (!null_device) return os_error(errno);
  int report[2];  // carries errno from the child if exec fails; closes on exec
  if (::pipe2(report, O_CLOEXEC) != 0) return os_error(errno);
  const FileDescriptor report_read(report[0]);
  FileDescriptor report_write(report[1]);
  sigset_t no_signals;
  sigemptyset(&no_signals);

  const pid_t intermediate = ::fork();
  if (intermediate < 0) return os_error(errno);
  if (intermediate == 0) {
    // The second fork orphans the opener at once, so it never becomes our zombie and the
    // new session leaves it outside our process group and terminal.
    const pid_t opener = ::fork();
    if (opener < 0) exit_reporting(report[1], errno);
    if (opener > 0) ::_exit(0);
    ::setsid();
    for (int target = 0; target <= 2; ++target) put_on(null_device.get(), target);
    ::signal(SIGPIPE, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
    ::execv(argv[0], argv.data());
    exit_reporting(report[1], errno);
  }

  report_write.reset();
  int status = 0;
  wait_for(intermediate, status);
  int child_error = 0;
  ssize_t got;
  do got = ::read(report_read.get(), &child_error, sizeof child_error);
  while (got < 0 && errno == EINTR);
  if (got == sizeof child_error) return os_error(child_error);
  return {};  // end of file: the opener's exec closed the pipe
}

std::expected<void, std::string> run_to_exit(const std::vector<std::string>& command, std::string_view search_path) {
  const auto program = find_program(command.front(), search_path);
  if (!program) return os_error(program.error());

  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&streams, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&streams, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv = c_argv(command);
  pid_t child = 0;
  const int spawn_error = ::posix_spawn(&child, program->c_str(), &streams, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&streams);
  if (spawn_error != 0) return os_error(spawn_error);

  int status = 0;
  if (wait_for(child, status) < 0) return os_error(errno);
  if (status != 0) return std::unexpected(launcher_failure(command, status));
  return {};
}

}  // namespace morvane::shell
