#pragma once
// Writes a JSON value as a script expression that evaluates to the same value.

#include <nlohmann/json.hpp>
#include <string>

namespace morvane::webview {

// Objects and arrays go through JSON.parse on a string literal, so keys such as "__proto__" stay
// plain members instead of setting a prototype. The text is pure ASCII with "<" escaped: line and
// paragraph separators and "</script>" cannot end a string or a script early. Invalid UTF-8 (file
// names need not be UTF-8) becomes U+FFFD instead of failing.
std::string script_value(const nlohmann::json& value);

}  // namespace morvane::webview
