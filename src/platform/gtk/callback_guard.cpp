/*
 * Keeps one failure handler behind a mutex and routes errors that escape callbacks to it. When no
 * handler is set, it prints to stderr and exits.
 */
#include "platform/gtk/callback_guard.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace morvane::platform::gtk {
namespace {

std::mutex handler_mutex;
std::function<void(std::string)>& failure_handler() {
  static std::function<void(std::string)> handler;
  return handler;
}

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& caught) {
    return caught.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

}  // namespace

void set_callback_failure_handler(std::function<void(std::string)> handler) {
  std::lock_guard lock(handler_mutex);
  failure_handler() = std::move(handler);
}

void callback_failed(std::exception_ptr error) noexcept {
  try {
    const std::string message = "an event handler failed: " + describe(error);
    std::function<void(std::string)> handler;
    {
      std::lock_guard lock(handler_mutex);
      // The handler is copied under the lock and called after the lock is released, so it may
      // itself call set_callback_failure_handler.
      handler = failure_handler();
    }
    if (handler) {
      handler(message);
      return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
  } catch (...) {
  }
  // This is reached when no handler is set or when anything above threw. _Exit skips destructors
  // and atexit work.
  std::_Exit(101);  // nobody to stop the loop in order: end at once, still with the failure status
}

}  // namespace morvane::platform::gtk
