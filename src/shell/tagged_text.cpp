/*
 * Turns text into a tagged form in which each UTF-8 character sits between two copies of a
 * one-byte tag: 'a' for word characters, '-' for others. It also rewrites a pattern so that every
 * atom matching one character matches tag, character, tag instead. The rewrite is one
 * left-to-right scan: helpers measure escapes, bracketed classes, group heads and repetitions by
 * returning their end. Character-consuming atoms are wrapped by one_character, while operators,
 * anchors and assertions are copied unchanged. The final pattern lazily skips whole tagged
 * characters first, so a match can only begin at a tag.
 */
#include "shell/tagged_text.hpp"

#include "shell/unicode_classes.hpp"

#include <algorithm>
#include <cctype>

namespace morvane::shell {
namespace {

constexpr char word_tag = 'a';
constexpr char other_tag = '-';
constexpr std::string_view any_tag = "[a\\-]";

// Binary search: upper_bound finds the first range starting after code_point, so only the range
// before it can contain it. With ranges {0x30–0x39, 0x41–0x5A} and code point 0x35, `after` is the
// second range, prev is 0x30–0x39, and 0x35 ≤ 0x39 makes it a word character.
bool is_word(char32_t code_point) {
  const auto ranges = unicode::word_ranges;
  const auto after = std::ranges::upper_bound(ranges, code_point, {}, &unicode::CodePointRange::first);
  return after != ranges.begin() && code_point <= std::prev(after)->last;
}

// Length of the UTF-8 sequence at the start of `text` and its code point; 0 when invalid.
std::size_t decode(std::string_view text, char32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte picks the length: below 0x80 gives 1, C2–DF gives 2, E0–EF gives 3 and F0–F4
  // gives 4. Continuation bytes and the overlong leads C0–C1 give 0.
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || length > text.size()) return 0;
  // 0x7f >> length keeps the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for
  // four. For "é" (C3 A9): 0xC3 & 0x1f = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
  code_point = length == 1 ? lead : lead & (0x7f >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xc0) != 0x80) return 0;
    code_point = code_point << 6 | (next & 0x3f);
  }
  // Rejects overlong forms by the smallest value each length may encode. For example, E0 80 80
  // decodes to 0, which is below 0x800. Values past U+10FFFF and surrogates are rejected too.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest[length] || code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) return 0;
  return length;
}

// Where the token starting at `i` ends.
std::size_t utf8_end(std::string_view pattern, std::size_t i) {
  // Skips the first byte and any continuation bytes after it, so a multibyte literal stays one
  // token.
  std::size_t end = i + 1;
  while (end < pattern.size() && (static_cast<unsigned char>(pattern[end]) & 0xc0) == 0x80) ++end;
  return end;
}

// An unclosed brace runs to the end of the pattern.
std::size_t braced_end(std::string_view pattern, std::size_t i) {  // just past the "}" after i
  const std::size_t close = pattern.find('}', i);
  return close == std::string_view::npos ? pattern.size() : close + 1;
}

// An escape outside a class, starting at the backslash: its end, and whether it matches one
// character (otherwise it is an assertion).
std::expected<std::pair<std::size_t, bool>, std::string> escape_at(std::string_view pattern, std::size_t i) {
  // A trailing lone backslash passes through as a one-character atom.
  if (i + 1 >= pattern.size()) return std::pair{pattern.size(), true};  // the engine rejects it
  const char letter = pattern[i + 1];
  switch (letter) {
    // Zero-width escapes are copied without tags. Between two tagged characters the engine's \b
    // compares the two adjacent ASCII tags, which carry the Unicode word-ness.
    case 'b': case 'B': case 'A': case 'z': return std::pair{i + 2, false};
    case 'C': return std::unexpected(std::string("\\C cannot be used with word boundaries"));
    // \x is either braced or two hex digits; \p and \P are either braced or one letter. Both are
    // clamped to the pattern's end.
    case 'x': return std::pair{i + 2 < pattern.size() && pattern[i + 2] == '{' ? braced_end(pattern, i + 2) : std::min(i + 4, pattern.size()), true};
    case 'p': case 'P':
      return std::pair{i + 2 < pattern.size() && pattern[i + 2] == '{' ? braced_end(pattern, i + 2) : std::min(i + 3, pattern.size()), true};
    default: break;
  }
  // "\101" ends after three digits; "\18" ends after "\1" because 8 is not octal.
  if (letter >= '0' && letter <= '7') {  // octal: up to three digits
    std::size_t end = i + 2;
    while (end < pattern.size() && end < i + 4 && pattern[end] >= '0' && pattern[end] <= '7') ++end;
    return std::pair{end, true};
  }
  // Any other escape, such as \d or \., is one character; utf8_end keeps an escaped multibyte
  // character whole.
  return std::pair{utf8_end(pattern, i + 1), true};
}

// A bracketed class starting at "[": just past its closing "]".
std::size_t class_end(std::string_view pattern, std::size_t i) {
  // A "^" and then a "]" right after the opening "[" are members, so "[]a]" ends after the second
  // "]".
  std::size_t at = i + 1;
  if (at < pattern.size() && pattern[at] == '^') ++at;
  if (at < pattern.size() && pattern[at] == ']') ++at;  // a literal ] first
  while (at < pattern.size() && pattern[at] != ']') {
    // Escapes skip two bytes plus any braced body, and "[:name:]" is skipped whole, so neither can
    // end the class early. An unclosed class runs to the end.
    if (pattern[at] == '\\') {
      at += 2;
      if (at - 1 < pattern.size() && (pattern[at - 1] == 'x' || pattern[at - 1] == 'p' || pattern[at - 1] == 'P') &&
          at < pattern.size() && pattern[at] == '{')
        at = braced_end(pattern, at);
    } else if (pattern[at] == '[' && at + 1 < pattern.size() && pattern[at + 1] == ':') {
      const std::size_t close = pattern.find(":]", at + 2);
      at = close == std::string_view::npos ? pattern.size() : close + 2;
    } else {
      ++at;
    }
  }
  return std::min(at + 1, pattern.size());
}

// "{2}", "{2,}", "{2,5}": a repetition; anything else after "{" is literal text.
std::size_t repetition_end(std::string_view pattern, std::size_t i) {
  std::size_t at = i + 1;
  const auto digits = [&] {
    const std::size_t start = at;
    while (at < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[at]))) ++at;
    return at > start;
  };
  // 0 means "not a repetition", and the caller then treats "{" as a literal. "{2,5}" at i returns
  // i+5, while "{,5}" and "{2,x}" return 0.
  if (!digits()) return 0;
  if (at < pattern.size() && pattern[at] == ',') {
    ++at;
    digits();
  }
  return at < pattern.size() && pattern[at] == '}' ? at + 1 : 0;
}

// One literal character of quoted text, escaped unless it is a letter, a digit or not ASCII.
std::string literal(std::string_view character) {
  const auto c = static_cast<unsigned char>(character[0]);
  // "." becomes "\." while "é" stays as is, since bytes from 0x80 up are never metacharacters.
  return c < 0x80 && !std::isalnum(c) ? "\\" + std::string(character) : std::string(character);
}

// The non-capturing group makes a following quantifier repeat the whole tagged character: "x*"
// becomes "(?:[a\-]x[a\-])*".
std::string one_character(std::string_view atom) { return "(?:" + std::string(any_tag) + std::string(atom) + std::string(any_tag) + ")"; }

}  // namespace

std::optional<std::string> tagged_text(std::string_view text) {
  std::string tagged;
  // Each character gains two tag bytes, so three times the size is exact for ASCII text.
  tagged.reserve(text.size() * 3);
  while (!text.empty()) {
    char32_t code_point = 0;
    const std::size_t length = decode(text, code_point);
    // Any invalid sequence makes the whole text fail; empty text gives an empty string.
    if (length == 0) return std::nullopt;
    const char tag = is_word(code_point) ? word_tag : other_tag;
    // "a b" becomes "aaa- -aba"; between 'a' and ' ' the engine sees the tags 'a' and '-', so \b
    // matches there.
    tagged += tag;
    tagged += text.substr(0, length);
    tagged += tag;
    text.remove_prefix(length);
  }
  return tagged;
}

std::expected<std::string, std::string> pattern_over_tagged_text(std::string_view pattern) {
  std::string out;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // Each quoted character is escaped and tagged on its own; a missing \E quotes the rest of the
    // pattern.
    if (c == '\\' && i + 1 < pattern.size() && pattern[i + 1] == 'Q') {  // literal text up to \E
      const std::size_t close = pattern.find("\\E", i + 2);
      const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
      for (std::size_t at = i + 2; at < end; at = utf8_end(pattern, at))
        out += one_character(literal(pattern.substr(at, utf8_end(pattern, at) - at)));
      i = close == std::string_view::npos ? end : end + 2;
    } else if (c == '\\') {
      const auto escape = escape_at(pattern, i);
      if (!escape) return std::unexpected(escape.error());
      const auto [end, consumes] = *escape;
      // Assertions are copied without tags because they consume nothing.
      out += consumes ? one_character(pattern.substr(i, end - i)) : std::string(pattern.substr(i, end - i));
      i = end;
    } else if (c == '[') {
      const std::size_t end = class_end(pattern, i);
      out += one_character(pattern.substr(i, end - i));
      i = end;
    } else if (c == '(' && i + 1 < pattern.size() && pattern[i + 1] == '?') {
      // (?:  (?P<name>  (?<name>  (?flags)  (?flags:
      std::size_t end = i + 2;
      // Named groups are copied through their ">". Other heads are scanned to ")" or ":", so
      // "(?i:" is copied as is and "(?im)" fails on 'm'.
      if (end < pattern.size() && (pattern[end] == 'P' || pattern[end] == '<')) {
        const std::size_t close = pattern.find('>', end);
        end = close == std::string_view::npos ? pattern.size() : close + 1;
      } else {
        while (end < pattern.size() && pattern[end] != ')' && pattern[end] != ':') {
          if (pattern[end] == 'm') return std::unexpected(std::string("multi-line anchors cannot be used with word boundaries"));
          ++end;
        }
        end = std::min(end + 1, pattern.size());
      }
      out += pattern.substr(i, end - i);
      i = end;
    } else if (c == '{' && repetition_end(pattern, i) != 0) {
      const std::size_t end = repetition_end(pattern, i);
      out += pattern.substr(i, end - i);
      i = end;
    } else if (c == '(' || c == ')' || c == '|' || c == '^' || c == '$' || c == '*' || c == '+' || c == '?') {
      // Alternation, grouping, anchors and quantifiers apply to whole tagged atoms, so they are
      // copied unchanged.
      out += c;
      ++i;
    } else {  // ".", or one literal character
      const std::size_t end = utf8_end(pattern, i);
      // "." becomes "(?:[a\-].[a\-])". A "{" that did not start a repetition is escaped, so the
      // engine cannot read it as one.
      out += one_character(c == '{' ? std::string("\\{") : std::string(pattern.substr(i, end - i)));
      i = end;
    }
  }
  // A search may start at any character, never inside one: skip whole tagged characters first.
  return "^(?s:" + std::string(any_tag) + "." + std::string(any_tag) + ")*?(?:" + out + ")";
}

}  // namespace morvane::shell
