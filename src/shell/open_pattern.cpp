#include "shell/open_pattern.hpp"

#include "shell/tagged_text.hpp"
#include "shell/unicode_classes.hpp"

#include <re2/re2.h>

#include <optional>

#include <utility>

namespace morvane::shell {
namespace {

// Stands in for the pattern when opening is switched off: a word before a start anchor
// can match no text.
constexpr std::string_view never_matching_text = "disabled^";

std::string validation_failure(std::string_view pattern) {
  return "Scoped command argument at position 0 was found, but failed regex validation " + std::string(pattern);
}

// The Unicode class body an escape letter stands for; none for other escapes.
std::optional<std::string_view> unicode_class(char letter) {
  switch (letter) {
    case 'w': return unicode::word;
    case 'W': return unicode::not_word;
    case 'd': return unicode::digit;
    case 'D': return unicode::not_digit;
    case 's': return unicode::space;
    case 'S': return unicode::not_space;
    default: return std::nullopt;
  }
}

// One step of the scan over a pattern; `i` is on a backslash and the escape is copied or
// rewritten. Returns the index after it.
std::size_t copy_escape(std::string_view pattern, std::size_t i, bool in_class, UnicodePattern& out) {
  if (i + 1 >= pattern.size()) {  // a trailing backslash: leave it to the compiler to reject
    out.text += pattern[i];
    return i + 1;
  }
  const char escaped = pattern[i + 1];
  if (const auto body = unicode_class(escaped)) {
    if (!in_class) out.text += '[';
    out.text += *body;
    if (!in_class) out.text += ']';
  } else if (!in_class && (escaped == 'b' || escaped == 'B')) {
    out.word_boundaries = true;
    out.text += pattern.substr(i, 2);
  } else if (escaped == 'Q') {  // literal text up to \E: nothing inside is an escape
    const std::size_t end = pattern.find("\\E", i + 2);
    const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
    out.text += pattern.substr(i, stop - i);
    return stop;
  } else {
    out.text += pattern.substr(i, 2);
  }
  return i + 2;
}

}  // namespace

UnicodePattern with_unicode_classes(std::string_view pattern) {
  UnicodePattern out;
  out.text.reserve(pattern.size());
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
      out.text += c;
      ++i;
      if (i < pattern.size() && pattern[i] == '^') out.text += pattern[i++];
      if (i < pattern.size() && pattern[i] == ']') out.text += pattern[i++];  // a literal ] first
      continue;
    }
    if (in_class && c == '[' && i + 1 < pattern.size() && pattern[i + 1] == ':') {  // [:alpha:]
      const std::size_t end = pattern.find(":]", i + 2);
      const std::size_t stop = end == std::string_view::npos ? pattern.size() : end + 2;
      out.text += pattern.substr(i, stop - i);
      i = stop;
      continue;
    }
    if (in_class && c == ']') in_class = false;
    out.text += c;
    ++i;
  }
  return out;
}

OpenPattern::OpenPattern(std::string text, std::shared_ptr<const re2::RE2> regex, bool tagged)
    : text_(std::move(text)), regex_(std::move(regex)), tagged_(tagged) {}

OpenPattern OpenPattern::standard() {
  OpenPattern pattern(std::string(default_text), nullptr);
  pattern.standard_ = true;
  return pattern;
}

// Compiling the default takes milliseconds and holds its program in memory, so the start leaves it
// to the first address checked.
const OpenPattern& OpenPattern::compiled_standard() {
  static const OpenPattern pattern = *compile(std::string(default_text));
  return pattern;
}

OpenPattern OpenPattern::denying_all() { return OpenPattern(std::string(never_matching_text), nullptr); }

std::expected<OpenPattern, std::string> OpenPattern::compile(std::string text) {
  re2::RE2::Options options;
  options.set_log_errors(false);
  auto rewritten = with_unicode_classes(text);
  if (rewritten.word_boundaries) {
    auto over_tags = pattern_over_tagged_text(rewritten.text);
    if (!over_tags) return std::unexpected("invalid regex " + text + ": " + over_tags.error());
    rewritten.text = std::move(*over_tags);
  }
  auto regex = std::make_shared<const re2::RE2>(rewritten.text, options);
  if (!regex->ok()) return std::unexpected("invalid regex " + text + ": " + regex->error());
  return OpenPattern(std::move(text), std::move(regex), rewritten.word_boundaries);
}

std::expected<OpenPattern, std::string> OpenPattern::from_setting(const nlohmann::json& settings) {
  if (settings.is_null()) return standard();
  if (!settings.is_object())
    return std::unexpected(std::string("invalid shell settings: expected an object, found ") + settings.type_name());
  const auto open = settings.find("open");
  if (open == settings.end() || open->is_null()) return standard();
  if (open->is_boolean()) return open->get<bool>() ? standard() : denying_all();
  if (open->is_string()) {
    std::string anchored = "^";
    anchored += open->get_ref<const std::string&>();
    anchored += '$';
    return compile(std::move(anchored));
  }
  return std::unexpected(std::string("invalid shell setting `open`: expected a boolean or a pattern string, found ") +
                         open->type_name());
}

std::expected<void, std::string> OpenPattern::check(std::string_view address) const {
  if (standard_) return compiled_standard().check(address);
  // With opening switched off every address is refused; a diagnostic log would say so here.
  // A NUL would cut the address short on its way to a program: what runs must be what matched.
  if (!regex_ || address.find('\0') != std::string_view::npos) return std::unexpected(refusal());
  if (tagged_) {
    const auto tagged = tagged_text(address);
    if (!tagged || !re2::RE2::PartialMatch(*tagged, *regex_)) return std::unexpected(refusal());
  } else if (!re2::RE2::PartialMatch(address, *regex_)) {
    return std::unexpected(refusal());
  }
  return {};
}

std::string OpenPattern::refusal() const { return validation_failure(text_); }

}  // namespace morvane::shell
