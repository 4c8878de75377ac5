#include "bridge/scheme_handler.hpp"

#include "bridge/json_text.hpp"
#include "bridge/scheme_request_parser.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

namespace {

// Every response lets page script of any origin read it, "Bridge-Response" included.
SchemeResponse response(int status, std::vector<std::pair<std::string, std::string>> headers, Bytes body) {
  headers.emplace_back("Access-Control-Allow-Origin", "*");
  headers.emplace_back("Access-Control-Expose-Headers", "Bridge-Response");
  return {status, std::move(headers), std::move(body)};
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

SchemeResponse text_response(int status, std::string_view text) {
  return response(status, {{"Content-Type", "text/plain"}}, bytes_of(text));
}

SchemeResponse answered(std::string_view outcome, std::string_view type, Bytes body) {
  return response(200, {{"Content-Type", std::string(type)}, {"Bridge-Response", std::string(outcome)}},
                  std::move(body));
}

// OPTIONS and methods other than POST are answered without looking further.
std::optional<SchemeResponse> method_answer(std::string_view method) {
  if (method == "OPTIONS") return response(200, {{"Access-Control-Allow-Headers", "*"}}, {});
  if (method != "POST") return text_response(405, "only POST and OPTIONS are allowed");
  return std::nullopt;
}

}  // namespace

Screening screen_scheme_request(const SchemeRequest& head, const std::function<bool(std::string_view)>& admits_key,
                                const std::function<std::optional<CommandAnswer>(const CommandCall&)>& refusal) {
  if (auto answer = method_answer(head.method)) return std::move(*answer);
  if (!admits_key(head.headers.find("Bridge-Invoke-Key").value_or(""))) return ScreenedOut{};
  if (!head.webview_exists) return text_response(500, "failed to acquire webview reference");
  auto call = parse_scheme_head(head);
  if (!call) return text_response(500, call.error());
  if (auto refused = refusal(*call)) return scheme_answer(std::move(*refused));
  return ReadAndParse{};
}

std::variant<SchemeResponse, CommandCall> handle_scheme_request(const SchemeRequest& request) {
  if (auto answer = method_answer(request.method)) return std::move(*answer);
  if (!request.webview_exists) return text_response(500, "failed to acquire webview reference");
  auto call = parse_scheme_request(request);
  if (!call) return text_response(500, call.error());
  return std::move(*call);
}

SchemeResponse scheme_answer(CommandAnswer answer) {
  if (auto* json = std::get_if<JsonAnswer>(&answer)) {
    // The page parses this body; text that is not JSON would make it resend the call by the
    // message handler and run the command twice, so it goes back as an error instead.
    if (!is_json_text(json->json))
      return answered("error", "application/json", bytes_of(to_json_text("command answer is not valid JSON")));
    return answered("ok", "application/json", bytes_of(json->json));
  }
  if (auto* bytes = std::get_if<BytesAnswer>(&answer))
    return answered("ok", "application/octet-stream", std::move(bytes->bytes));
  return answered("error", "application/json", bytes_of(to_json_text(std::get<ErrorAnswer>(answer).value)));
}

}  // namespace morvane::bridge
