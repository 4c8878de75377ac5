/*
 * Checks find_status_text: empty without a count, "No matches" for zero, singular for one, and a
 * different wording once the count passes kMaxCountedMatches.
 */
#include "app/find_in_page.hpp"

#include <gtest/gtest.h>

namespace morvane::app {
namespace {

TEST(FindInPage, StatusTextCountsMatches) {
  EXPECT_EQ(find_status_text(std::nullopt), "");
  EXPECT_EQ(find_status_text(0), "No matches");
  EXPECT_EQ(find_status_text(1), "1 match");
  EXPECT_EQ(find_status_text(42), "42 matches");
  EXPECT_EQ(find_status_text(kMaxCountedMatches), "1000 matches");
  EXPECT_EQ(find_status_text(kMaxCountedMatches + 1), "More than 1000 matches");
}

}  // namespace
}  // namespace morvane::app
