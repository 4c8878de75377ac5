/*
 * Turns command answers into script that settles a page call by calling the internals' runCallback
 * with a success or an error id. JSON is either inlined as a literal or wrapped in JSON.parse of
 * an escaped single-quoted string; bytes become a JSON array of numbers. evaluation_responder
 * binds the two ids and an evaluator into a Responder.
 */
#include "bridge/callback_script.hpp"

#include "bridge/json_text.hpp"

#include <array>

namespace morvane::bridge {

namespace {

std::string bytes_as_json_array(const Bytes& bytes) {
  std::string text = "[";
  // Up to three digits and a comma per byte, plus the two brackets; the bytes {1, 255} give
  // "[1,255]".
  text.reserve(bytes.size() * 4 + 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text.push_back(',');
    text.append(std::to_string(bytes[i]));
  }
  text.push_back(']');
  return text;
}

}  // namespace

std::string single_quoted_script_string(std::string_view text) {
  static constexpr std::array<char, 16> kHex = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
  std::string quoted = "'";
  quoted.reserve(text.size() + text.size() / 8 + 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\' || byte == '\'') {
      quoted.push_back('\\');
      quoted.push_back(static_cast<char>(byte));
    } else if (byte < 0x20 || byte == 0x7F || byte == '<') {
      quoted.append("\\x").push_back(kHex[byte >> 4]);
      quoted.push_back(kHex[byte & 0xF]);
    } else if (byte == 0xE2 && text.substr(i + 1, 2) == "\x80\xA8") {  // U+2028 LINE SEPARATOR
      quoted.append("\\u2028");
      i += 2;
    } else if (byte == 0xE2 && text.substr(i + 1, 2) == "\x80\xA9") {  // U+2029 PARAGRAPH SEPARATOR
      quoted.append("\\u2029");
      i += 2;
    } else {
      quoted.push_back(static_cast<char>(byte));
    }
  }
  quoted.push_back('\'');
  return quoted;
}

std::string script_value_of_json(std::string_view json) {
  // A 10241-byte text starting with '[' goes through JSON.parse, while a shorter one, or a long
  // string or number, is used as it is.
  bool long_container = json.size() > kInlineJsonLimit && (json.starts_with('{') || json.starts_with('['));
  // Only a \u escape can spell "__proto__" without the plain text showing.
  bool may_name_prototype = json.find("__proto__") != std::string_view::npos || json.find("\\u") != std::string_view::npos;
  if (long_container || may_name_prototype) return "JSON.parse(" + single_quoted_script_string(json) + ")";
  return std::string(json);
}

std::string run_callback_script(std::uint32_t id, std::string_view value_expression) {
  std::string script = "window.__BRIDGE_INTERNALS__.runCallback(";
  script.append(std::to_string(id)).append(", ").append(value_expression).append(")");
  return script;
}

std::string answer_script(std::uint32_t callback, std::uint32_t error, const CommandAnswer& answer) {
  if (auto* json = std::get_if<JsonAnswer>(&answer)) {
    // Invalid text placed inline could break the surrounding script, so the page gets the error
    // callback with a fixed message instead.
    if (!is_json_text(json->json))
      return run_callback_script(error, to_json_text("command answer is not valid JSON"));
    return run_callback_script(callback, script_value_of_json(json->json));
  }
  if (auto* bytes = std::get_if<BytesAnswer>(&answer))
    return run_callback_script(callback, script_value_of_json(bytes_as_json_array(bytes->bytes)));
  // The error value is serialised to JSON and goes through the same inline-or-JSON.parse choice as
  // a success value.
  return run_callback_script(error, script_value_of_json(to_json_text(std::get<ErrorAnswer>(answer).value)));
}

Responder evaluation_responder(std::uint32_t callback, std::uint32_t error, ScriptEvaluator evaluate) {
  // The ids are copied into the responder and the evaluator is moved in, so the responder can
  // outlive the call that made it.
  return [callback, error, evaluate = std::move(evaluate)](CommandAnswer answer) {
    evaluate(answer_script(callback, error, answer));
  };
}

}  // namespace morvane::bridge
