#include "shell/open_pattern.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

using nlohmann::json;

const std::string default_refusal =
    R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

struct AddressCase {
  std::string address;
  bool passes;
};

class DefaultPattern : public testing::TestWithParam<AddressCase> {};

TEST_P(DefaultPattern, DecidesAddress) {
  const auto result = OpenPattern::standard().check(GetParam().address);
  if (GetParam().passes) {
    EXPECT_TRUE(result.has_value());
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), default_refusal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, DefaultPattern,
    testing::Values(AddressCase{"https://example.com", true}, AddressCase{"http://a.b", true},
                    AddressCase{"tel:12", true}, AddressCase{"tel:1", false}, AddressCase{"tel:+8613800000000", false},
                    AddressCase{"mailto:ab", true}, AddressCase{"mailto:a", false},
                    AddressCase{"mailto:a@b.c", true}, AddressCase{"https://[::1]:8080/", false},
                    AddressCase{"", false}, AddressCase{"https://", false}, AddressCase{"https://a", false},
                    AddressCase{"https://\xc3\xa9t\xc3\xa9.fr", true},       // é is a word character
                    AddressCase{"tel:\xd9\xa1\xd9\xa2", true},               // Arabic-Indic digits
                    AddressCase{"https://a\n", false},                       // "." stops at a line feed
                    AddressCase{"https://a\nb", false}, AddressCase{"https://ab\n", true},
                    AddressCase{"HTTPS://example.com", false},               // case-sensitive
                    AddressCase{"ftp://example.com", false}, AddressCase{"javascript:alert(1)", false},
                    AddressCase{" https://example.com", false},              // anchored start
                    AddressCase{"https://_x", true}));                       // connector punctuation

struct SettingCase {
  std::string name;
  json settings;
  std::string address;
  std::expected<void, std::string> expected;
};

TEST(OpenSetting, EveryRowOfTheTable) {
  const std::expected<void, std::string> pass;
  const std::vector<SettingCase> cases{
      {"no settings", nullptr, "https://example.com", pass},
      {"open absent", json::object(), "https://example.com", pass},
      {"open null", {{"open", nullptr}}, "https://example.com", pass},
      {"open true", {{"open", true}}, "tel:1", std::unexpected(default_refusal)},
      {"open false", {{"open", false}}, "https://example.com",
       std::unexpected("Scoped command argument at position 0 was found, but failed regex validation disabled^")},
      {"string, full match", {{"open", "https://example\\.com/.*"}}, "https://example.com/x", pass},
      {"string anchored at the end", {{"open", "https://example\\.com"}}, "https://example.com.evil",
       std::unexpected(R"(Scoped command argument at position 0 was found, but failed regex validation ^https://example\.com$)")},
      {"string anchored at the start", {{"open", "b"}}, "ab",
       std::unexpected("Scoped command argument at position 0 was found, but failed regex validation ^b$")},
      {"string with Unicode \\w", {{"open", "\\w+"}}, "\xc3\xa9t\xc3\xa9", pass},
  };
  for (const auto& c : cases) {
    const auto pattern = OpenPattern::from_setting(c.settings);
    ASSERT_TRUE(pattern.has_value()) << c.name << ": " << pattern.error();
    EXPECT_EQ(pattern->check(c.address), c.expected) << c.name;
  }
}

TEST(OpenSetting, BadPatternFailsWithCompilerDescription) {
  const auto pattern = OpenPattern::from_setting({{"open", "(unclosed"}});
  ASSERT_FALSE(pattern.has_value());
  EXPECT_TRUE(pattern.error().starts_with("invalid regex ^(unclosed$: ")) << pattern.error();
  EXPECT_GT(pattern.error().size(), std::string("invalid regex ^(unclosed$: ").size());
}

TEST(OpenSetting, BackreferencesAndLookAroundDoNotCompile) {
  for (const char* text : {"(a)\\1", "a(?=b)", "(?<!a)b"})
    EXPECT_FALSE(OpenPattern::from_setting({{"open", text}}).has_value()) << text;
}

TEST(OpenSetting, OtherValueTypesNameTheEntry) {
  for (const json& open : {json(3), json::array({"https://"}), json::object()}) {
    const auto pattern = OpenPattern::from_setting({{"open", open}});
    ASSERT_FALSE(pattern.has_value()) << open;
    EXPECT_NE(pattern.error().find("`open`"), std::string::npos) << pattern.error();
  }
  EXPECT_FALSE(OpenPattern::from_setting(json("https")).has_value());
}

TEST(UnicodeWordClass, RewritesOnlyWordEscapes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"(\w)", R"([\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"(\W)", R"([^\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"([\w-])", R"([\p{L}\p{M}\p{Nd}\p{Pc}-])"},
      {R"([^\w])", R"([^\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"(\\w)", R"(\\w)"},                  // an escaped backslash, then a letter
      {R"(\Q\w\E\w)", R"(\Q\w\E[\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"([]\w])", R"([]\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"([[:alpha:]\w]\w)", R"([[:alpha:]\p{L}\p{M}\p{Nd}\p{Pc}][\p{L}\p{M}\p{Nd}\p{Pc}])"},
      {R"(a\d\s\.)", R"(a\d\s\.)"},
  };
  for (const auto& [pattern, rewritten] : cases) EXPECT_EQ(with_unicode_word_class(pattern), rewritten) << pattern;
}

}  // namespace
}  // namespace morvane::shell
