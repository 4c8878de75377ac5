#pragma once
// Answers delivered by evaluating script in the calling page: a call of the internals' runCallback.

#include "bridge/command_call.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace morvane::bridge {

// Runs script in one web view; the caller decides on which thread it gets there.
using ScriptEvaluator = std::function<void(std::string script)>;

// Longer JSON objects and arrays are handed to JSON.parse, which reads them faster than the
// script parser does.
inline constexpr std::size_t kInlineJsonLimit = 10240;

// A script text whose value is exactly `text` ('...' with \\, \', line breaks, controls, "<",
// U+2028 and U+2029 escaped).
std::string single_quoted_script_string(std::string_view text);

// A script expression with the value of the JSON text `json` (which must be valid JSON): the text
// itself, or JSON.parse('<json>') when it is a long object or array, or when it may hold a
// "__proto__" key (which script literal syntax would take as the prototype instead of a member).
std::string script_value_of_json(std::string_view json);

// "window.__BRIDGE_INTERNALS__.runCallback(<id>, <value>)".
std::string run_callback_script(std::uint32_t id, std::string_view value_expression);

// The script that settles a call: success id with the JSON or the bytes as an array of numbers,
// error id with the error's JSON. JSON text that is not valid runs the error id with a text saying so.
std::string answer_script(std::uint32_t callback, std::uint32_t error, const CommandAnswer& answer);

// A responder that evaluates answer_script() through `evaluate`.
Responder evaluation_responder(std::uint32_t callback, std::uint32_t error, ScriptEvaluator evaluate);

}  // namespace morvane::bridge
