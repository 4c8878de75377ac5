/*
 * Runs tasks on a fixed set of threads, which the first post starts. Tasks wait in a queue guarded
 * by one mutex, and workers wait on a condition variable for work or a stop. The destructor sets
 * the stop flag and joins, and workers drain the queue before they return.
 */
#include "app/worker_pool.hpp"

#include <pthread.h>

#include <exception>
#include <string>

namespace morvane::app {

WorkerPool::WorkerPool(FailureHandler failed, unsigned threads)
    : failed_(std::move(failed)), wanted_(threads ? threads : std::max(1u, std::thread::hardware_concurrency())) {}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void WorkerPool::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    // Starting under the lock means only the first post creates threads.
    if (workers_.empty()) start_locked();
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void WorkerPool::start_locked() {
  for (unsigned i = 0; i < wanted_; ++i) {
    workers_.emplace_back([this] { run(); });
    // These names are what report_fatal shows when a task's failure is reported.
    pthread_setname_np(workers_.back().native_handle(), ("worker-" + std::to_string(i)).c_str());
  }
}

void WorkerPool::run() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      // The queue is empty here only when stopping, so queued tasks still run after the destructor
      // begins.
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // The task runs outside the lock so other workers keep taking tasks. An escaping error goes to
    // the handler, and this worker carries on.
    try {
      task();
    } catch (const std::exception& error) {
      failed_(std::string("a background task failed: ") + error.what());
    } catch (...) {
      failed_("a background task failed with an exception that is not a std::exception");
    }
  }
}

}  // namespace morvane::app
