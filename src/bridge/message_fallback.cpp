/*
 * Reads a command call out of JSON text posted to the message handler. The envelope goes through
 * the depth-limited parser, then its fields are checked in a fixed order, and the first failure
 * ends parsing with a message naming the field. The URL and labels come from the PostedMessage,
 * not from the text. posted_invoke_key reads the key from the text's prefix alone, before any
 * parsing, and console_error_script turns an error text into script for the page.
 */
#include "bridge/message_fallback.hpp"

#include "bridge/json_text.hpp"

#include <limits>

namespace morvane::bridge {

namespace {

using Field = std::expected<const Json*, std::string>;

// The member, or nullptr when it is absent or null.
const Json* optional_member(const Json& object, const char* name) {
  // Null counts as absent, so `"options": null` or `"headers": null` gives no headers rather than
  // a type error.
  auto it = object.find(name);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

Field required_member(const Json& object, const char* name) {
  auto it = object.find(name);
  // A member that is present but null passes here and fails the caller's type check instead.
  if (it == object.end()) return std::unexpected("missing field `" + std::string(name) + "`");
  return &*it;
}

std::expected<std::string, std::string> text_field(const Json& object, const char* name) {
  auto field = required_member(object, name);
  if (!field) return std::unexpected(field.error());
  if (!(*field)->is_string()) return std::unexpected("invalid type for field `" + std::string(name) + "`: expected a string");
  return (*field)->get<std::string>();
}

std::expected<std::uint32_t, std::string> id_field(const Json& object, const char* name) {
  auto field = required_member(object, name);
  if (!field) return std::unexpected(field.error());
  const Json& value = **field;
  // The JSON library stores non-negative integer literals as unsigned, so 5 passes while -1, 1.5
  // and 4294967296 are refused.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max())
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  return std::unexpected("invalid value for field `" + std::string(name) + "`: expected an unsigned 32-bit integer");
}

std::expected<Headers, std::string> option_headers(const Json& envelope) {
  Headers headers;
  const Json* options = optional_member(envelope, "options");
  if (!options) return headers;
  if (!options->is_object()) return std::unexpected(std::string("invalid type for field `options`: expected an object"));
  const Json* entries = optional_member(*options, "headers");
  if (!entries) return headers;
  if (!entries->is_object())
    return std::unexpected(std::string("invalid type for field `options.headers`: expected an object"));
  // Headers are added in the object's iteration order; the first value that is not a string
  // rejects the whole call.
  for (const auto& [name, value] : entries->items()) {
    if (!value.is_string())
      return std::unexpected("invalid type for header `" + name + "`: expected a string");
    headers.add(name, value.get<std::string>());
  }
  return headers;
}

}  // namespace

std::optional<std::string_view> posted_invoke_key(std::string_view text) {
  constexpr std::string_view kOpening = R"({"__BRIDGE_INVOKE_KEY__":")";
  if (!text.starts_with(kOpening)) return std::nullopt;
  text.remove_prefix(kOpening.size());
  // The key's alphabet has no quote or backslash, so its end is the next quote.
  const auto end = text.find('"');
  // Without a closing quote the key is unfinished, so there is none.
  if (end == std::string_view::npos) return std::nullopt;
  return text.substr(0, end);
}

std::expected<CommandCall, std::string> parse_posted_message(const PostedMessage& message) {
  auto envelope = parse_json(message.text);
  if (!envelope) return std::unexpected(envelope.error());
  // A valid array or number is refused here, before any field is read.
  if (!envelope->is_object()) return std::unexpected(std::string("invalid type: expected a JSON object"));

  // The field order decides which error a malformed envelope reports: cmd, callback, error,
  // options, then the key.
  CommandCall call;
  auto command = text_field(*envelope, "cmd");
  if (!command) return std::unexpected(command.error());
  call.command = std::move(*command);

  auto callback = id_field(*envelope, "callback");
  if (!callback) return std::unexpected(callback.error());
  call.callback = *callback;

  auto error = id_field(*envelope, "error");
  if (!error) return std::unexpected(error.error());
  call.error = *error;

  auto headers = option_headers(*envelope);
  if (!headers) return std::unexpected(headers.error());
  call.headers = std::move(*headers);

  auto key = text_field(*envelope, "__BRIDGE_INVOKE_KEY__");
  if (!key) return std::unexpected(key.error());
  call.invoke_key = std::move(*key);

  // A payload of `undefined` drops out of the JSON text; it reads as the empty object invoke() defaults to.
  auto payload = envelope->find("payload");
  // Only an absent payload becomes {}; a payload that is present but null stays null.
  call.body = payload == envelope->end() ? Json::object() : std::move(*payload);

  call.url = message.frame_url;
  call.window_label = message.window_label;
  call.webview_label = message.webview_label;
  return call;
}

std::string console_error_script(std::string_view text) {
  // Encoding as a JSON string escapes quotes, backslashes and newlines, so the text stays a single
  // string argument.
  return "console.error(" + to_json_text(Json(std::string(text))) + ")";
}

}  // namespace morvane::bridge
