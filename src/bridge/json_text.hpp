#pragma once
// JSON text in and out of the bridge: page input is parsed without exceptions and with a nesting
// limit (writing a deeper value back out would recurse past the stack), and output never throws.

#include "bridge/command_call.hpp"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace morvane::bridge {

inline constexpr std::size_t kMaxJsonDepth = 512;

// The parsed value, or the parser's message.
std::expected<Json, std::string> parse_json(std::string_view text);

// True when the text is exactly one well-formed JSON value.
bool is_json_text(std::string_view text);

// Compact JSON; invalid UTF-8 inside strings is replaced rather than thrown on.
std::string to_json_text(const Json& value);

// A JSON library error without its "[json.exception.<kind>.<id>] " tag.
std::string json_error_message(const Json::exception& error);

}  // namespace morvane::bridge
