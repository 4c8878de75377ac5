#pragma once
// Unicode word boundaries for a pattern engine whose \b knows only ASCII words. Every character
// of the text is matched between two ASCII tags that say whether it is a word character ("a")
// or not ("-"); between two characters the engine then sees the first one's tag and the next
// one's, so its own \b and \B decide exactly as the Unicode word class does. The pattern is
// rewritten to step over the tags: each character it matches becomes tag, character, tag.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::shell {

// `text` with every character between its two tags; none when it is not valid UTF-8.
std::optional<std::string> tagged_text(std::string_view text);

// `pattern`, whose class escapes are already Unicode classes, as a pattern that searches the
// tagged text and matches where `pattern` matches the text. Fails for what cannot be carried
// over: \C (one byte, not one character) and multi-line anchors (a line start falls inside a
// tagged character).
std::expected<std::string, std::string> pattern_over_tagged_text(std::string_view pattern);

}  // namespace morvane::shell
