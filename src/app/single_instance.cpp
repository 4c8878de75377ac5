#include "app/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <utility>

namespace morvane::app {
namespace {

std::string system_error(std::string_view what) { return std::string(what) + ": " + std::strerror(errno); }

std::optional<sockaddr_un> socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// Inside the data folder when the address fits; otherwise in the runtime folder, named after the
// data folder so that apps with different data folders never meet.
std::string socket_path_for(const std::string& data_folder, const std::string& runtime_folder) {
  std::string inside = data_folder + "/instance.socket";
  if (socket_address(inside) || runtime_folder.empty()) return inside;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char byte : data_folder) hash = (hash ^ byte) * 1099511628211ull;
  const std::string name = std::filesystem::path(data_folder).filename().string();
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return runtime_folder + "/" + name.substr(0, 40) + "-" + hex + ".socket";
}

// Asks the process listening at `path` to show its window. It may still be starting (the lock is
// taken a moment before the socket listens), so a refused connection is retried for a while.
std::expected<void, std::string> knock(const std::string& path) {
  const auto address = socket_address(path);
  if (!address) return std::unexpected("it has no socket to reach it by");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(system_error("socket"));
    const int connected = connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    const int error = errno;
    close(fd);
    if (connected == 0) return {};
    if (std::chrono::steady_clock::now() > deadline) {
      errno = error;
      return std::unexpected(system_error("it does not answer at " + path));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

std::expected<SingleInstance, std::string> SingleInstance::claim(const std::string& data_folder,
                                                                const std::string& runtime_folder) {
  std::error_code ignored;
  std::filesystem::create_directories(data_folder, ignored);
  SingleInstance instance;
  const std::string lock_path = data_folder + "/instance.lock";
  instance.lock_fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (instance.lock_fd_ < 0) return std::unexpected(system_error("cannot open " + lock_path));
  const std::string socket_path = socket_path_for(data_folder, runtime_folder);

  if (flock(instance.lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return std::unexpected(system_error("cannot lock " + lock_path));
    close(std::exchange(instance.lock_fd_, -1));
    if (auto knocked = knock(socket_path); !knocked)
      return std::unexpected("another Morvane is using " + data_folder + ", but " + knocked.error());
    return instance;
  }

  // We hold the folder: whatever socket is there was left by a process that ended.
  const auto address = socket_address(socket_path);
  if (!address) return instance;  // still the only one; a later launch just cannot reach us
  unlink(socket_path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return instance;
  const mode_t old_mask = umask(0077);  // only this user may knock
  const bool listening = bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
                         listen(fd, 8) == 0;
  umask(old_mask);
  if (!listening) {
    close(fd);
    return instance;
  }
  instance.listen_fd_ = fd;
  instance.socket_path_ = socket_path;
  return instance;
}

SingleInstance::SingleInstance(SingleInstance&& other) noexcept
    : lock_fd_(std::exchange(other.lock_fd_, -1)),
      listen_fd_(std::exchange(other.listen_fd_, -1)),
      socket_path_(std::move(other.socket_path_)) {}

SingleInstance::~SingleInstance() {
  // The socket goes while we still hold the lock, so we never remove the next holder's.
  if (listen_fd_ >= 0) {
    unlink(socket_path_.c_str());
    close(listen_fd_);
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool SingleInstance::take_knocks() {
  bool knocked = false;
  for (;;) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return knocked;
    close(fd);
    knocked = true;
  }
}

}  // namespace morvane::app
