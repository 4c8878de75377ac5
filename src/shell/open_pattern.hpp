#pragma once
// The open pattern: which addresses a page may hand to the system opener.

#include <nlohmann/json.hpp>

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace re2 {
class RE2;
}

namespace morvane::shell {

class OpenPattern {
 public:
  // Web, mail and telephone addresses with at least two characters after the scheme.
  static constexpr std::string_view default_text = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

  static OpenPattern standard();
  static OpenPattern denying_all();
  // From the plug-in's `open` setting: absent, null or true give the default, false denies
  // every address, a string is anchored at both ends. Fails with a settings error text.
  static std::expected<OpenPattern, std::string> from_setting(const nlohmann::json& settings);
  // Compiles `text` with \w, \d, \s and \b following Unicode rules. Fails with "invalid regex ...".
  static std::expected<OpenPattern, std::string> compile(std::string text);

  // Empty when `address` may be opened; otherwise the refusal text for the page.
  std::expected<void, std::string> check(std::string_view address) const;
  // What a page is told when an address is refused.
  std::string refusal() const;

  const std::string& text() const { return text_; }

 private:
  OpenPattern(std::string text, std::shared_ptr<const re2::RE2> regex, bool tagged = false);
  static const OpenPattern& compiled_standard();

  std::string text_;
  bool standard_ = false;                  // compiled when first used: most runs never open anything
  std::shared_ptr<const re2::RE2> regex_;  // none: nothing may be opened
  bool tagged_ = false;                    // matched against tagged text, for word boundaries
};

struct UnicodePattern {
  std::string text;
  bool word_boundaries = false;  // uses \b or \B, which the engine knows only for ASCII
};

// Rewrites \w, \d, \s and their complements into the Unicode classes they stand for; the
// engine's own are ASCII.
UnicodePattern with_unicode_classes(std::string_view pattern);

}  // namespace morvane::shell
