/*
 * Watches started children through process descriptors that one thread polls, started the first
 * time a descriptor can be had. watch() hands each child over through added_ under the mutex and
 * writes the eventfd, so a poll already in progress wakes and takes the new child in. run() keeps
 * its own list between passes, reaps each child whose descriptor turns readable and calls its
 * callback on that thread. When no descriptor or thread can be had, watch() waits itself. On
 * stopping, the thread hands back what it still watches so the destructor closes those
 * descriptors.
 */
#include "shell/child_reaper.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace morvane::shell {
namespace {

// The C library's own wrapper lacks C linkage in some releases; the system call is the same.
int open_process_descriptor(pid_t child) { return static_cast<int>(::syscall(SYS_pidfd_open, child, 0)); }

int reap(pid_t child) {
  int status = 0;
  pid_t result;
  do result = ::waitpid(child, &status, 0);
  while (result < 0 && errno == EINTR);
  // Gives -1 when waitpid fails for any reason other than EINTR, such as the child already having
  // been reaped elsewhere.
  return result == child ? status : -1;
}

void wake(int fd) {
  const std::uint64_t one = 1;
  ssize_t ignored = ::write(fd, &one, sizeof one);
  (void)ignored;
}

}  // namespace

ChildReaper::~ChildReaper() {
  {
    std::lock_guard lock(mutex_);
    // The thread was never started, so there is nothing to stop or join.
    if (!thread_.joinable()) return;
    stopping_ = true;
    wake(wake_fd_);
  }
  thread_.join();
  // The thread moved its remaining entries back into added_ before returning, so these are all the
  // descriptors still open.
  for (const auto& watched : added_) ::close(watched.pidfd);
  ::close(wake_fd_);
}

void ChildReaper::watch(pid_t child, OnExit on_exit) {
  const int pidfd = open_process_descriptor(child);
  {
    std::lock_guard lock(mutex_);
    if (pidfd >= 0 && !stopping_) start_locked();
    if (pidfd >= 0 && thread_.joinable()) {
      added_.push_back({child, pidfd, std::move(on_exit)});
      wake(wake_fd_);
      return;
    }
  }
  if (pidfd >= 0) ::close(pidfd);
  // Fallback: this blocks the calling thread until the child exits, and on_exit runs on the
  // caller's thread.
  const int status = reap(child);
  if (on_exit) on_exit(status);
}

void ChildReaper::start_locked() {
  if (thread_.joinable()) return;
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) return;
  thread_ = std::thread([this] { run(); });
}

void ChildReaper::run() {
  std::vector<Watched> watched;
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) {
        // Hands back the children still watched, so the destructor can close their descriptors.
        added_.insert(added_.end(), std::make_move_iterator(watched.begin()), std::make_move_iterator(watched.end()));
        return;
      }
      for (auto& item : added_) watched.push_back(std::move(item));
      added_.clear();
    }
    fds.assign(1, pollfd{wake_fd_, POLLIN, 0});
    for (const auto& item : watched) fds.push_back({item.pidfd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR: look again

    if (fds[0].revents & POLLIN) {
      std::uint64_t count;
      ssize_t ignored = ::read(wake_fd_, &count, sizeof count);
      (void)ignored;
    }
    // A readable process descriptor means the process has exited.
    std::vector<Watched> still_running;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // fds[0] is the wake descriptor, so watched[i] sits at fds[i + 1].
      if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
        still_running.push_back(std::move(watched[i]));
        continue;
      }
      ::close(watched[i].pidfd);
      const int status = reap(watched[i].pid);
      if (watched[i].on_exit) watched[i].on_exit(status);
    }
    watched.swap(still_running);
  }
}

}  // namespace morvane::shell
