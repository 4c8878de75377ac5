#pragma once
// Runs plug-in commands off the UI thread: one worker per core, started on first use.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::app {

class WorkerPool {
 public:
  using Task = std::function<void()>;

  // Told, on the worker's thread, about an error that escaped a task.
  using FailureHandler = std::function<void(std::string)>;

  explicit WorkerPool(FailureHandler failed, unsigned threads = 0);  // 0: one per available core
  ~WorkerPool();                              // finishes queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void post(Task task);

 private:
  void start_locked();
  void run();

  FailureHandler failed_;
  unsigned wanted_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  std::vector<std::thread> workers_;
  bool stopping_ = false;
};

}  // namespace morvane::app
