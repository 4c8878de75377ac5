#include "shell/open_pattern.hpp"

#include <re2/re2.h>

#include <utility>

namespace morvane::shell {
namespace {

constexpr std::string_view word_class_items = R"(\p{L}\p{M}\p{Nd}\p{Pc})";

// Stands in for the pattern when opening is switched off: a word before a start anchor
// can match no text.
constexpr std::string_view never_matching_text = "disabled^";

std::string validation_failure(std::string_view pattern) {
  return "Scoped command argument at position 0 was found, but failed regex validation " + std::string(pattern);
}

// One step of the scan over a pattern; `i` is on a backslash and the escape is copied or
// rewritten. Returns the index after it.
std::size_t copy_escape(std::string_view pattern, std::size_t i, bool in_class, std::string& out) {
  if (i + 1 >= pattern.size()) {  // a trailing backslash: leave it to the compiler to reject
    out += pattern[i];
    return i + 1;
  }
  const char escaped = pattern[i + 1];
  if (escaped == 'w') {
    out += in_class ? std::string(word_class_items) : "[" + std::string(word_class_items) + "]";
  } else if (escaped == 'W' && !in_class) {
    out += "[^" + std::string(word_class_items) + "]";
  } else if (escaped == 'Q') {  // literal text up to \E: nothing inside is an escape
    const std::size_t end = pattern.find("\\E", i + 2);
    const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
    out += pattern.substr(i, stop - i);
    return stop;
  } else {
    out += pattern.substr(i, 2);
  }
  return i + 2;
}

}  // namespace

// \W inside a bracket class keeps its ASCII meaning: a class cannot hold the complement of
// a union of categories.
std::string with_unicode_word_class(std::string_view pattern) {
  std::string out;
  out.reserve(pattern.size());
  bool in_class = false;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\\') {
      i = copy_escape(pattern, i, in_class, out);
      continue;
    }
    if (!in_class && c == '[') {
      in_class = true;
      out += c;
      ++i;
      if (i < pattern.size() && pattern[i] == '^') out += pattern[i++];
      if (i < pattern.size() && pattern[i] == ']') out += pattern[i++];  // a literal ] first
      continue;
    }
    if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {  // [:alpha:]
      const std::size_t end = pattern.find(":]", i + 2);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
      out += pattern.substr(i, stop - i);
      i = stop;
      continue;
    }
    if (in_class && c == ']') in_class = false;
    out += c;
    ++i;
  }
  return out;
}

OpenPattern::OpenPattern(std::string text, std::shared_ptr<const re2::RE2> regex)
    : text_(std::move(text)), regex_(std::move(regex)) {}

OpenPattern OpenPattern::standard() {
  static const OpenPattern pattern = *compile(std::string(default_text));
  return pattern;
}

OpenPattern OpenPattern::denying_all() { return OpenPattern(std::string(never_matching_text), nullptr); }

std::expected<OpenPattern, std::string> OpenPattern::compile(std::string text) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  auto regex = std::make_shared<const re2::RE2>(with_unicode_word_class(text), options);
  if (!regex->ok()) return std::unexpected("invalid regex " + text + ": " + regex->error());
  return OpenPattern(std::move(text), std::move(regex));
}

std::expected<OpenPattern, std::string> OpenPattern::from_setting(const nlohmann::json& settings) {
  if (settings.is_null()) return standard();
  if (!settings.is_object())
    return std::unexpected(std::string("invalid shell settings: expected an object, found ") + settings.type_name());
  const auto open = settings.find("open");
  if (open == settings.end() || open->is_null()) return standard();
  if (open->is_boolean()) return open->get<bool>() ? standard() : denying_all();
  if (open->is_string()) return compile("^" + open->get<std::string>() + "$");
  return std::unexpected(std::string("invalid shell setting `open`: expected a boolean or a pattern string, found ") +
                         open->type_name());
}

std::expected<void, std::string> OpenPattern::check(std::string_view address) const {
  // With opening switched off every address is refused; a diagnostic log would say so here.
  if (!regex_ || !re2::RE2::PartialMatch(address, *regex_)) return std::unexpected(validation_failure(text_));
  return {};
}

}  // namespace morvane::shell
