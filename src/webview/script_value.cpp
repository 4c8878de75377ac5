/*
 * Writes JSON as script text in two forms: scalars as ASCII JSON literals, and objects and arrays
 * as a JSON.parse call on their text, given as a string literal.
 */
#include "webview/script_value.hpp"

namespace morvane::webview {

namespace {

std::string ascii_json(const nlohmann::json& value) {
  const std::string text = value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  // "<" only occurs inside strings, where "\u003c" means the same.
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '<')
      escaped += "\\u003c";
    else
      escaped += c;
  }
  return escaped;
}

}  // namespace

std::string script_value(const nlohmann::json& value) {
  if (!value.is_structured()) return ascii_json(value);
  // The dump becomes a JSON string, so ascii_json quotes and escapes it once more as a string
  // literal.
  return "JSON.parse(" +
         ascii_json(value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace)) + ")";
}

}  // namespace morvane::webview
