/*
 * Tests which load failures replace the page: a timeout or network error does, a stopped or
 * refused load does not.
 */
#include "webview/load_failure.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {
namespace {

TEST(LoadFailure, OnlyAnAbsentServiceReplacesThePage) {
  EXPECT_FALSE(shows_failure_page(LoadFailure::Stopped));
  EXPECT_FALSE(shows_failure_page(LoadFailure::Refused));
  EXPECT_TRUE(shows_failure_page(LoadFailure::TimedOut));
  EXPECT_TRUE(shows_failure_page(LoadFailure::Network));
}

}  // namespace
}  // namespace morvane::webview
