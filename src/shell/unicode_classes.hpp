#pragma once
// Unicode character classes as regular-expression class bodies ("\x{30}-\x{39}..."), generated
// at build time from Unicode data. The not_ forms are the complements, without surrogates.

#include <span>
#include <string_view>

namespace morvane::shell::unicode {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

extern const std::string_view word;   // alphabetic, marks, decimal numbers, connector punctuation, join controls
extern const std::string_view not_word;
extern const std::string_view digit;  // decimal numbers
extern const std::string_view not_digit;
extern const std::string_view space;  // white space
extern const std::string_view not_space;
extern const std::span<const CodePointRange> word_ranges;  // the word class, sorted

}  // namespace morvane::shell::unicode
