#include "content/utf8_lossy.hpp"

#include <gtest/gtest.h>

namespace morvane::content {
namespace {

TEST(Utf8Lossy, ReplacesEachMaximalInvalidSubpartOnce) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE6\xAD\xA3 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE6\xAD\xA3 \xF0\x9F\x98\x80"},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
      {"\xFF", "\uFFFD"},
      {"\x80", "\uFFFD"},
      {"\xE2\x82", "\uFFFD"},                    // truncated at the end
      {"\xE2\x82" "A", "\uFFFD" "A"},            // truncated before a new character
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},              // overlong lead bytes never start a sequence
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},    // overlong three-byte form
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},    // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xF5\x80", "\uFFFD\uFFFD"},
      {"\xC3\xC3\xA9", "\uFFFD\xC3\xA9"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(utf8_lossy(bytes), text);
}

}  // namespace
}  // namespace morvane::content
