#pragma once
// Waits for started programs on one thread of its own, so a program that runs for hours (a
// browser) never holds a command worker. Each watched child is reaped when it exits.

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace morvane::shell {

class ChildReaper {
 public:
  // Receives the raw wait status, or -1 when the child was reaped elsewhere.
  using OnExit = std::function<void(int wait_status)>;

  ChildReaper() = default;
  // Stops watching; children still running are left to the system and their callbacks never run.
  ~ChildReaper();
  ChildReaper(const ChildReaper&) = delete;
  ChildReaper& operator=(const ChildReaper&) = delete;

  // Reaps `child` (a child of this process) once it exits, then calls `on_exit` on the reaper's
  // thread. Where the system cannot watch a process by descriptor, waits here instead.
  void watch(pid_t child, OnExit on_exit);

 private:
  struct Watched {
    pid_t pid;
    int pidfd;
    OnExit on_exit;
  };

  void start_locked();
  void run();

  std::mutex mutex_;
  std::vector<Watched> added_;  // handed from watch() to the thread
  int wake_fd_ = -1;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace morvane::shell
