/*
 * Tests OpenPattern, which decides whether an address may be opened and returns an expected<void,
 * string> carrying a refusal message when it may not. Patterns come from three places: the
 * standard pattern, an `open` setting read by from_setting, and compile, which takes a pattern as
 * written. Patterns built from a setting are wrapped in ^...$, so the whole address must match.
 * Patterns from compile are searched for anywhere in the text. Parameterized suites drive tables
 * of addresses through check and pin the Unicode meaning of \w, \d, \s and \b, plus the exact
 * wording of refusals and compile errors.
 */
#include "shell/open_pattern.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

using nlohmann::json;

// Every refusal from the standard pattern carries this exact text, and the text embeds that regex,
// so a change to the pattern must change this string too. The scheme needs at least one word
// character, then .+ needs at least one more character. Worked example: "tel:12" passes with \w+
// taking "1" and .+ taking "2". "tel:1" fails because nothing is left for .+.
const std::string default_refusal =
    R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// One row of the standard-pattern table. name also becomes the generated test name, so it must be
// unique and contain only letters, digits and underscores.
struct AddressCase {
  std::string name;
  std::string address;
  bool passes;
};
// Makes gtest print only the row name in failure output instead of dumping the address bytes.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }

class DefaultPattern : public testing::TestWithParam<AddressCase> {};

// Passing rows check only that a value is present. Refused rows must also reproduce
// default_refusal exactly, so a reworded message fails every refused row.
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
    testing::Values(AddressCase{"https_with_host", "https://example.com", true},
                    AddressCase{"http_with_host", "http://a.b", true},
                    AddressCase{"tel_with_two_digits", "tel:12", true},
                    AddressCase{"tel_with_one_digit", "tel:1", false},
                    AddressCase{"tel_with_plus", "tel:+8613800000000", false},
                    AddressCase{"mailto_with_word", "mailto:ab", true},
                    AddressCase{"mailto_with_one_letter", "mailto:a", false},
                    AddressCase{"mailto_with_address", "mailto:a@b.c", true},
                    AddressCase{"ipv6_host", "https://[::1]:8080/", false},
                    AddressCase{"empty", "", false},
                    AddressCase{"scheme_only", "https://", false},
                    AddressCase{"one_letter_host", "https://a", false},
                    AddressCase{"accented_host", "https://\xc3\xa9t\xc3\xa9.fr", true},  // é is a word character
                    AddressCase{"arabic_indic_digits", "tel:\xd9\xa1\xd9\xa2", true},
                    AddressCase{"line_feed_at_end", "https://a\n", false},  // "." stops at a line feed
                    AddressCase{"line_feed_inside", "https://a\nb", false},
                    AddressCase{"line_feed_after_two", "https://ab\n", true},
                    AddressCase{"upper_case_scheme", "HTTPS://example.com", false},  // case-sensitive
                    AddressCase{"ftp", "ftp://example.com", false},
                    AddressCase{"javascript", "javascript:alert(1)", false},
                    AddressCase{"leading_space", " https://example.com", false},  // anchored start
                    AddressCase{"connector_punctuation", "https://_x", true}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

// expected holds the whole result, so comparing with == checks both pass or refuse and the exact
// refusal message.
struct SettingCase {
  std::string name;
  json settings;
  std::string address;
  std::expected<void, std::string> expected;
};

TEST(OpenSetting, EveryRowOfTheTable) {
  // A default-constructed expected<void, string> holds a value, so it stands for a passing result.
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
  // Every row's setting must build a pattern; the ASSERT stops at the first one that does not and
  // names the row.
  for (const auto& c : cases) {
    const auto pattern = OpenPattern::from_setting(c.settings);
    ASSERT_TRUE(pattern.has_value()) << c.name << ": " << pattern.error();
    EXPECT_EQ(pattern->check(c.address), c.expected) << c.name;
  }
}

// The error echoes the pattern after anchoring ("^(unclosed$"), then appends a non-empty
// description from the regex compiler. The size check proves that description is present.
TEST(OpenSetting, BadPatternFailsWithCompilerDescription) {
  const auto pattern = OpenPattern::from_setting({{"open", "(unclosed"}});
  ASSERT_FALSE(pattern.has_value());
  EXPECT_TRUE(pattern.error().starts_with("invalid regex ^(unclosed$: ")) << pattern.error();
  EXPECT_GT(pattern.error().size(), std::string("invalid regex ^(unclosed$: ").size());
}

// Backreferences, lookahead and lookbehind are all rejected when the setting is read, not when an
// address is checked.
TEST(OpenSetting, BackreferencesAndLookAroundDoNotCompile) {
  for (const char* text : {"(a)\\1", "a(?=b)", "(?<!a)b"})
    EXPECT_FALSE(OpenPattern::from_setting({{"open", text}}).has_value()) << text;
}

// Numbers, arrays and objects under `open` fail with a message naming `open`. A settings value
// that is a bare JSON string rather than an object also fails.
TEST(OpenSetting, OtherValueTypesNameTheEntry) {
  for (const json& open : {json(3), json::array({"https://"}), json::object()}) {
    const auto pattern = OpenPattern::from_setting({{"open", open}});
    ASSERT_FALSE(pattern.has_value()) << open;
    EXPECT_NE(pattern.error().find("`open`"), std::string::npos) << pattern.error();
  }
  EXPECT_FALSE(OpenPattern::from_setting(json("https")).has_value());
}

// One row of the character-class table, compiled through from_setting.
struct ClassCase {
  std::string name;
  std::string pattern;  // an `open` setting, so anchored at both ends
  std::string text;
  bool matches;
};

std::ostream& operator<<(std::ostream& out, const ClassCase& c) { return out << c.name; }

class UnicodeClasses : public testing::TestWithParam<ClassCase> {};

// Since from_setting anchors the pattern, the class must cover every character of the text, not
// just one.
TEST_P(UnicodeClasses, FollowUnicodeRules) {
  const auto pattern = OpenPattern::from_setting({{"open", GetParam().pattern}});
  ASSERT_TRUE(pattern.has_value()) << pattern.error();
  EXPECT_EQ(pattern->check(GetParam().text).has_value(), GetParam().matches);
}

// \w, \d, \s and their negations follow Unicode properties, inside brackets too. Named POSIX
// classes such as [[:alpha:]] stay ASCII and refuse the accented letter. An escaped backslash and
// \Q...\E text stay literal, so R"(\\w)" matches a backslash followed by "w".
INSTANTIATE_TEST_SUITE_P(
    Escapes, UnicodeClasses,
    testing::Values(ClassCase{"word_letter_number", R"(\w+)", "\xe2\x85\xab", true},              // Ⅻ: a letter number, alphabetic
                    ClassCase{"word_alphabetic_symbol", R"(\w+)", "\xe2\x92\xb6", true},              // Ⓐ: a symbol that is alphabetic
                    ClassCase{"word_ideographic_zero", R"(\w+)", "\xe3\x80\x87", true},              // 〇
                    ClassCase{"word_join_controls", R"(\w+)", "a\xe2\x80\x8d" "b\xe2\x80\x8c" "c", true},  // zero-width joiners
                    ClassCase{"word_mark_connector_digit", R"(\w+)", "e\xcc\x81_\xd9\xa1", true},        // mark, connector, Arabic-Indic digit
                    ClassCase{"word_not_dash", R"(\w+)", "a-b", false}, ClassCase{"word_not_space", R"(\w+)", "a b", false},
                    ClassCase{"nonword_punctuation", R"(\W+)", "-+ ", true}, ClassCase{"nonword_not_letter", R"(\W)", "\xc3\xa9", false},
                    ClassCase{"digit_any_script", R"(\d+)", "\xd9\xa1\xef\xbc\x92" "3", true},  // Arabic-Indic, fullwidth, ASCII
                    ClassCase{"digit_not_letter_number", R"(\d)", "\xe2\x85\xab", false},              // a number, not a decimal digit
                    ClassCase{"nondigit_not_digit", R"(\D)", "\xd9\xa1", false}, ClassCase{"nondigit_letter", R"(\D)", "x", true},
                    ClassCase{"space_no_break", R"(a\sb)", "a\xc2\xa0" "b", true},            // no-break space
                    ClassCase{"space_ideographic", R"(a\sb)", "a\xe3\x80\x80" "b", true},        // ideographic space
                    ClassCase{"nonspace_not_em_space", R"(a\Sb)", "a\xe2\x80\x83" "b", false},       // em space
                    ClassCase{"class_word_and_dash", R"([\w-]+)", "\xc3\xa9-\xc3\xbc", true},
                    ClassCase{"class_negated_word", R"([^\w]+)", "+-", true}, ClassCase{"class_negated_word_not_letter", R"([^\w])", "\xc3\xa9", false},
                    ClassCase{"class_nonword_and_digit", R"([\W\d]+)", "-\xd9\xa1", true}, ClassCase{"class_nonword_not_letter", R"([\W])", "\xc3\xa9", false},
                    ClassCase{"class_space_and_nonspace", R"([\s\S]+)", "any\ntext", true},
                    ClassCase{"escaped_backslash", R"(\\w)", "\\w", true},                       // an escaped backslash, then a letter
                    ClassCase{"quoted_escape", R"(\Q\w\E)", "\\w", true},                    // quoted text stays literal
                    ClassCase{"named_class_stays_ascii", R"([[:alpha:]])", "\xc3\xa9", false}),  // named classes stay ASCII
    [](const testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

// One row of the word-boundary table, compiled through compile without anchors.
struct BoundaryCase {
  std::string name;
  std::string pattern;  // compiled as written: matching searches the text
  std::string text;
  bool matches;
};

std::ostream& operator<<(std::ostream& out, const BoundaryCase& c) { return out << c.name; }

class WordBoundaries : public testing::TestWithParam<BoundaryCase> {};

// check succeeds if the pattern is found anywhere. Worked example: "a\\B" on "a" followed by an
// accented letter passes, because both are word characters and no boundary lies between them.
TEST_P(WordBoundaries, FollowTheUnicodeWordClass) {
  const auto pattern = OpenPattern::compile(GetParam().pattern);
  ASSERT_TRUE(pattern.has_value()) << pattern.error();
  EXPECT_EQ(pattern->check(GetParam().text).has_value(), GetParam().matches);
}

// Each case where ASCII rules would decide the other way says so.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, WordBoundaries,
    testing::Values(
        BoundaryCase{"space_then_accented_letter", "\\b\xc3\xa9", "x \xc3\xa9", true},   // ASCII: no boundary
        BoundaryCase{"letter_then_accented_letter", R"(\b)" "\xc3\xa9", "x\xc3\xa9", false},  // ASCII: a boundary
        BoundaryCase{"no_boundary_inside_a_word", "a\\B", "a\xc3\xa9", true},              // ASCII: a boundary
        BoundaryCase{"boundary_after_a_word", "\xc3\xa9\\b", "a\xc3\xa9-", true},
        BoundaryCase{"no_boundary_before_a_mark", "e\\b", "e\xcc\x81", false},
        BoundaryCase{"letter_number_at_the_end", "\\b\xe2\x85\xab\\b", "\xe2\x85\xab", true},
        BoundaryCase{"joiner_keeps_the_word", "a\\b", "a\xe2\x80\x8d" "b", false},
        BoundaryCase{"empty_text_has_none", "^\\b", "", false},
        BoundaryCase{"whole_words_in_a_group", R"(^(\b\w+\b ?){2}$)", "h\xc3\xa9llo w\xc3\xb6rld", true},
        BoundaryCase{"whole_words_one_short", R"(^(\b\w+\b ?){2}$)", "h\xc3\xa9llo", false},
        BoundaryCase{"case_folding", R"((?i)\bABC\b)", "-abc-", true},
        BoundaryCase{"quoted_text", R"(\Q*.\E\b)", "*.\xc3\xa9", true},
        BoundaryCase{"class_then_boundary", R"([x\d]\b)", "\xd9\xa1-", true},
        BoundaryCase{"dot_then_boundary", R"(^.\b)", "\xc3\xa9-", true},
        BoundaryCase{"tag_letters_in_the_pattern", R"(a-\b)", "ba-x", true},
        BoundaryCase{"tag_letters_at_the_end", R"(a-\b)", "ba-", false},
        // Started one position late, the search would read a tag as the letter and see no boundary.
        BoundaryCase{"search_starts_only_at_characters", R"(a\B)", "a-", false},
        BoundaryCase{"web_address_with_accents", R"(^https://\w+\b.+)", "https://ex\xc3\xa4mple.com", true},
        BoundaryCase{"repetition_count", R"(^\w{3}\b)", "\xc3\xa9\xc3\xa9\xc3\xa9 x", true},
        BoundaryCase{"repetition_count_inside_a_word", R"(^\w{2}\b)", "\xc3\xa9\xc3\xa9\xc3\xa9 x", false}),
    [](const testing::TestParamInfo<BoundaryCase>& info) { return info.param.name; });

// These two forms are refused when combined with \b, each with a fixed reason. Unlike from_setting
// errors, the echoed pattern has no added ^ and $.
TEST(WordBoundaries, WhatCannotBeCarriedOverDoesNotCompile) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {R"((?m)^\bx)", "multi-line anchors cannot be used with word boundaries"},
      {R"(\C\b)", "\\C cannot be used with word boundaries"},
  };
  // The whole error string is compared, so both the "invalid regex " prefix and the reason wording
  // are pinned.
  for (const auto& [pattern, reason] : cases) {
    const auto compiled = OpenPattern::compile(pattern);
    ASSERT_FALSE(compiled.has_value()) << pattern;
    EXPECT_EQ(compiled.error(), "invalid regex " + pattern + ": " + reason);
  }
  // This pattern compiles and would find "ab" at the start of the text. The trailing 0xff byte
  // still makes check refuse it, because text that is not valid UTF-8 never matches.
  const auto invalid = OpenPattern::compile(R"(\bab)");
  ASSERT_TRUE(invalid.has_value());
  EXPECT_FALSE(invalid->check("ab\xff").has_value());  // text that is not UTF-8 matches nothing
}

}  // namespace
}  // namespace morvane::shell
