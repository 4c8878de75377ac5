#include "bridge/label_glob.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace morvane::bridge {
namespace {

using namespace std::string_view_literals;

TEST(LabelGlob, MatchesWholeLabelCaseSensitively) {
  struct Case {
    std::string_view pattern;
    std::string_view label;
    bool matches;
  };
  const Case cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "Main", false},
      {"main", "ma", false},
      {"main", "", false},
      {"main", " main", false},
      {"main*", "main2", true},
      {"m?in", "main", true},
      {"m?in", "man", false},
      {"[mM]ain", "Main", true},
      {"*", "a/b/.c", true},  // no path or dot rules on labels
      {"main", "main\0x"sv, false},
      {"main\0x"sv, "main", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " vs " << c.label;
}

}  // namespace
}  // namespace morvane::bridge
