/*
 * Turns a bridge scheme POST into a CommandCall in two stages: parse_scheme_head checks the URL
 * path and headers, and parse_scheme_request adds the decoded body. Each header check carries the
 * text the page receives when it fails, so the first failing check decides the message. Both
 * stages share the head checks, so a call screened before its body is read and a fully parsed call
 * are judged alike.
 */
#include "bridge/scheme_request_parser.hpp"

#include "bridge/command_name.hpp"
#include "bridge/decimal_u32.hpp"
#include "bridge/json_text.hpp"
#include "bridge/mime_essence.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <optional>
#include <string_view>

namespace morvane::bridge {

namespace {

// What a header value must be to be read as text: visible ASCII, spaces and tabs.
bool is_visible_ascii(std::string_view value) {
  // Bytes of 0x80 and above fail whether char is signed or not, as do DEL and every control
  // character except tab.
  return std::ranges::all_of(value, [](char c) { return c == '\t' || (c >= 0x20 && c < 0x7F); });
}

// A header that must be present and readable as text; the texts name it for the page.
struct TextHeader {
  std::string_view name;
  std::string_view missing;
  std::string_view not_text;
};

std::expected<std::string_view, std::string> text_header(const Headers& headers, const TextHeader& header) {
  auto value = headers.find(header.name);
  if (!value) return std::unexpected(std::string(header.missing));
  if (!is_visible_ascii(*value)) return std::unexpected(std::string(header.not_text));
  return *value;
}

std::expected<std::string, std::string> content_type(const Headers& headers) {
  auto value = headers.find("Content-Type");
  // A missing or unreadable Content-Type falls back to raw bytes; only a readable but malformed
  // value is refused.
  if (!value || !is_visible_ascii(*value)) return std::string("application/octet-stream");
  if (auto essence = mime_essence(*value)) return *essence;
  return std::unexpected(std::string("unknown content type"));
}

std::expected<std::uint32_t, std::string> callback_id(const Headers& headers, const TextHeader& header,
                                                      std::string_view not_numeric) {
  auto text = text_header(headers, header);
  if (!text) return std::unexpected(text.error());
  // "+42" gives 42, while "-1", "4294967296" or "12 " get the numeric-string error.
  if (auto id = parse_decimal_u32(*text)) return *id;
  return std::unexpected(std::string(not_numeric));
}

bool is_implemented(std::string_view type) { return type == "application/octet-stream" || type == "application/json"; }

std::expected<CommandBody, std::string> body(std::string_view type, const Bytes& bytes) {
  // Octet-stream bodies are copied whole into the call.
  if (type == "application/octet-stream") return CommandBody(bytes);
  // An empty JSON body reads as {}.
  if (bytes.empty()) return CommandBody(Json::object());
  auto value = parse_json(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!value) return std::unexpected(value.error());
  return CommandBody(std::move(*value));
}

}  // namespace

std::expected<CommandCall, std::string> parse_scheme_head(const SchemeRequest& request) {
  const Headers& headers = request.headers;
  CommandCall call;
  // The command name never fails parsing; an empty path gives an empty name.
  call.command = command_name_from_path(request_path(request.url));

  auto type = content_type(headers);
  if (!type) return std::unexpected(type.error());

  auto key = text_header(headers, {"Bridge-Invoke-Key", "missing Bridge-Invoke-Key header",
                                   "Bridge invoke key header value must be a string"});
  if (!key) return std::unexpected(key.error());
  call.invoke_key = *key;

  auto origin = text_header(headers, {"Origin", "missing Origin header", "Origin header value must be a string"});
  if (!origin) return std::unexpected(origin.error());
  // Only absolute URIs pass; an opaque origin sent as "null" has no scheme and is refused.
  if (!boost::urls::parse_absolute_uri(*origin)) return std::unexpected(std::string("Origin header is not a valid URL"));
  call.url = *origin;

  auto callback = callback_id(headers,
                              {"Bridge-Callback", "missing Bridge-Callback header",
                               "Bridge callback header value must be a string"},
                              "Bridge callback header value must be a numeric string");
  if (!callback) return std::unexpected(callback.error());
  call.callback = *callback;

  auto error = callback_id(headers,
                           {"Bridge-Error", "missing Bridge-Error header", "Bridge error header value must be a string"},
                           "Bridge error header value must be a numeric string");
  if (!error) return std::unexpected(error.error());
  call.error = *error;

  // A well-formed but unsupported type is refused only after the key, Origin and both ids pass, so
  // a missing header is reported first.
  if (!is_implemented(*type)) return std::unexpected("content type " + *type + " is not implemented");

  // Every header is copied into the call, including the key and the callback ids.
  call.headers = headers;
  call.window_label = request.window_label;
  call.webview_label = request.webview_label;
  return call;
}

std::expected<CommandCall, std::string> parse_scheme_request(const SchemeRequest& request) {
  auto call = parse_scheme_head(request);
  if (!call) return call;
  // content_type cannot fail here, because the same headers already passed it inside
  // parse_scheme_head.
  auto parsed_body = body(*content_type(request.headers), request.body);
  if (!parsed_body) return std::unexpected(parsed_body.error());
  call->body = std::move(*parsed_body);
  return call;
}

}  // namespace morvane::bridge
