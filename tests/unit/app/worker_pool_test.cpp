/*
 * Checks that an exception escaping a posted task reaches the pool's error callback with a
 * background-task prefix, and that the task posted after it still runs.
 */
#include "app/worker_pool.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>

namespace morvane::app {
namespace {

TEST(WorkerPool, AnErrorEscapingATaskIsReportedAndTheOthersStillRun) {
  std::promise<std::string> reported;
  std::promise<void> later_ran;
  {
    WorkerPool pool([&](std::string message) { reported.set_value(std::move(message)); }, 1);
    pool.post([] { throw std::runtime_error("disk on fire"); });
    pool.post([&] { later_ran.set_value(); });
  }
  EXPECT_EQ(reported.get_future().get(), "a background task failed: disk on fire");
  EXPECT_NO_THROW(later_ran.get_future().get());
}

}  // namespace
}  // namespace morvane::app
