#include "bridge/json_text.hpp"

#include <cctype>

namespace morvane::bridge {

namespace {

// The deepest nesting of arrays and objects, counted outside strings.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

bool is_surrogate_escape(std::string_view text, std::size_t at) {
  // at: the "u" of "\uXXXX"; surrogates are D800 to DFFF.
  if (at + 4 >= text.size()) return false;
  char first = text[at + 1], second = text[at + 2];
  bool d = first == 'd' || first == 'D';
  bool high_nibble = (second >= '8' && second <= '9') || (second >= 'a' && second <= 'f') || (second >= 'A' && second <= 'F');
  return d && high_nibble && std::isxdigit(static_cast<unsigned char>(text[at + 3])) &&
         std::isxdigit(static_cast<unsigned char>(text[at + 4]));
}

// The JSON library refuses unpaired surrogate escapes that the JSON grammar allows (and that script
// engines write for lone surrogates). Swapping every surrogate escape for a plain one keeps the
// text's structure, so the library can judge the rest.
std::string with_surrogate_escapes_neutralized(std::string_view text) {
  std::string copy(text);
  for (std::size_t i = 0; i + 1 < copy.size(); ++i) {
    if (copy[i] != '\\') continue;
    if (copy[i + 1] == 'u' && is_surrogate_escape(copy, i + 1)) copy.replace(i + 2, 4, "0020");
    ++i;  // the escaped character is never itself an escape
  }
  return copy;
}

}  // namespace

std::expected<Json, std::string> parse_json(std::string_view text) {
  if (nesting_depth(text) > kMaxJsonDepth)
    return std::unexpected("JSON value nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return Json::parse(text);
  } catch (const Json::exception& error) {
    return std::unexpected(json_error_message(error));
  }
}

bool is_json_text(std::string_view text) {
  if (text.find("\\ud") == std::string_view::npos && text.find("\\uD") == std::string_view::npos)
    return Json::accept(text);
  return Json::accept(with_surrogate_escapes_neutralized(text));
}

std::string to_json_text(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_error_message(const Json::exception& error) {
  std::string_view message = error.what();
  if (message.starts_with("[json.exception.")) {
    if (auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
  }
  return std::string(message);
}

}  // namespace morvane::bridge
