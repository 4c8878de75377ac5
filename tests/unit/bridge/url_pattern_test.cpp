#include "bridge/url_pattern.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace morvane::bridge {
namespace {

struct Case {
  std::string_view url;
  bool matches;
};

void expect_matches(std::string_view pattern_text, std::initializer_list<Case> cases) {
  auto pattern = UrlPattern::parse(pattern_text);
  ASSERT_TRUE(pattern) << pattern.error();
  for (const auto& c : cases) EXPECT_EQ(pattern->matches(c.url), c.matches) << pattern_text << " vs " << c.url;
}

TEST(UrlPattern, LoopbackOriginMatchesOnlyThatSchemeHostAndPort) {
  expect_matches("http://127.0.0.1:8123/*",
                 {
                     {"http://127.0.0.1:8123", true},  // an Origin header has no path
                     {"http://127.0.0.1:8123/", true},
                     {"http://127.0.0.1:8123/chat/room?x=1#end", true},
                     {"HTTP://127.0.0.1:8123/", true},
                     {"http://127.0.0.1:08123/", true},
                     {"http://user:secret@127.0.0.1:8123/", true},  // user info is not part of the origin
                     {"https://127.0.0.1:8123/", false},
                     {"ws://127.0.0.1:8123/", false},
                     {"http://127.0.0.1:8124/", false},
                     {"http://127.0.0.1/", false},
                     {"http://127.0.0.1:80/", false},
                     {"http://127.0.0.1:99999/", false},
                     {"http://localhost:8123/", false},
                     {"http://127.0.0.2:8123/", false},
                     {"http://127.0.0.1:8123@evil/", false},
                     {"http://127.0.0.1:8123.evil/", false},
                     {"http://127.0.0.1:8123*", false},
                     {"http://127.0.0.1.evil:8123/", false},
                     {"http://evil/http://127.0.0.1:8123/", false},
                     {"http://evil/?u=http://127.0.0.1:8123/", false},
                     {"bridge://localhost/", false},
                     {"http:127.0.0.1:8123/", false},
                     {"", false},
                     {"not a url", false},
                 });
}

TEST(UrlPattern, DefaultPortIsTheSchemesOwn) {
  expect_matches("https://chat.morvane.com/*", {
                                                   {"https://chat.morvane.com", true},
                                                   {"https://chat.morvane.com:443/c/1", true},
                                                   {"https://CHAT.Morvane.com/", true},
                                                   {"https://chat.morvane.com:444/", false},
                                                   {"http://chat.morvane.com/", false},
                                                   {"http://chat.morvane.com:443/", false},
                                                   {"https://chat.morvane.com.evil/", false},
                                                   {"https://evil.chat.morvane.com/", false},
                                                   {"https://chat-morvane.com/", false},
                                               });
}

TEST(UrlPattern, PathWildcardMatchesAnyRun) {
  expect_matches("https://h/docs/*", {
                                         {"https://h/docs/", true},
                                         {"https://h/docs/a/b", true},
                                         {"https://h/docs", false},
                                         {"https://h/doc/", false},
                                         {"https://h/", false},
                                     });
  expect_matches("https://h/a*b*c", {
                                        {"https://h/abc", true},
                                        {"https://h/aXbYc", true},
                                        {"https://h/abcc", true},
                                        {"https://h/abcd", false},
                                        {"https://h/acb", false},
                                    });
  expect_matches("https://h/exact", {{"https://h/exact", true}, {"https://h/exact/", false}});
}

TEST(UrlPattern, RefusesPatternsOutsideTheSubset) {
  for (std::string_view text : {"", "no scheme", "mailto:someone@example.com", "https://*.morvane.com/*",
                                "https://user@h/*", "https://h/*?q=1", "https://h/*#top", "https://h/:id",
                                "https://h/(a|b)", "https://h:port/*", "https://h:80*", "https:///*"})
    EXPECT_FALSE(UrlPattern::parse(text)) << text;
}

TEST(UrlPattern, OriginWidePatternOfAnAddress) {
  EXPECT_EQ(origin_wide_pattern("http://127.0.0.1:8123/"), "http://127.0.0.1:8123/*");
  EXPECT_EQ(origin_wide_pattern("https://chat.morvane.com/"), "https://chat.morvane.com/*");
  EXPECT_EQ(origin_wide_pattern("HTTPS://Chat.Morvane.com/app/"), "https://chat.morvane.com/*");
  EXPECT_FALSE(origin_wide_pattern("chat.morvane.com"));
  EXPECT_FALSE(origin_wide_pattern(""));
}

}  // namespace
}  // namespace morvane::bridge
