#pragma once
// One running app per data folder. The first process takes a lock on the folder (two web engines
// must never share a cookie database) and listens on a socket; a later launch finds the lock
// taken, knocks on that socket so the running app brings its window to the front, and ends.
// The lock is released by the kernel when the process ends, however it ends, so nothing stale
// can keep the app from starting.

#include <expected>
#include <string>

namespace morvane::app {

class SingleInstance {
 public:
  // Takes `data_folder` for this process (creating it), or knocks on the process that holds it.
  // `runtime_folder` (may be empty) is where the socket goes when its path inside the data folder
  // is too long for a socket address.
  static std::expected<SingleInstance, std::string> claim(const std::string& data_folder,
                                                          const std::string& runtime_folder);

  SingleInstance(SingleInstance&& other) noexcept;
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance();

  // False when another process holds the folder (it has been asked to show its window).
  bool first() const { return lock_fd_ >= 0; }
  // Readable when later launches knocked; -1 when there is nothing to listen on.
  int knock_fd() const { return listen_fd_; }
  // Answers every waiting knock; true when there was at least one.
  bool take_knocks();

 private:
  SingleInstance() = default;

  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
};

}  // namespace morvane::app
