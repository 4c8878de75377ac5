// Bridge scheme requests as a page can shape them: any method, path, headers and body.

#include "bridge/callback_script.hpp"
#include "bridge/json_text.hpp"
#include "bridge/scheme_handler.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>

namespace {

using namespace morvane::bridge;

constexpr const char* kHeaderNames[] = {"Content-Type", "Bridge-Invoke-Key", "Origin", "Bridge-Callback",
                                        "Bridge-Error", "content-type", "bridge-callback", "X-Other"};
constexpr std::string_view kKey = "Kx/3]!k0=aKx/3]!k0=a";
constexpr const char* kMethods[] = {"POST", "POST", "POST", "OPTIONS", "GET", ""};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  SchemeRequest request;
  request.method = input.PickValueInArray(kMethods);
  request.url = "ipc://localhost/" + input.ConsumeRandomLengthString(64);
  request.webview_exists = input.ConsumeIntegralInRange(0, 15) != 0;
  for (int count = input.ConsumeIntegralInRange(0, 8); count > 0; --count) {
    std::string name = input.ConsumeBool() ? input.PickValueInArray(kHeaderNames) : input.ConsumeRandomLengthString(16);
    request.headers.add(std::move(name), input.ConsumeRandomLengthString(48));
  }
  auto body = input.ConsumeRemainingBytes<std::uint8_t>();
  request.body = Bytes(body.begin(), body.end());

  // The app screens a request by its head first: only a POST with this run's key is read further,
  // and a head the parser rejects is answered as the full parse would answer it.
  const auto screening = screen_scheme_request(request, [](std::string_view key) { return key == kKey; },
                                               [](const CommandCall&) { return std::optional<CommandAnswer>(); });
  auto outcome = handle_scheme_request(request);
  const bool keyed_post = request.method == "POST" && request.headers.find("Bridge-Invoke-Key") == kKey;
  if (std::holds_alternative<ReadAndParse>(screening)) {
    check(keyed_post);
  } else if (std::holds_alternative<ScreenedOut>(screening)) {
    check(request.method == "POST" && !keyed_post);
  } else if (keyed_post) {
    const auto* full = std::get_if<SchemeResponse>(&outcome);
    check(full != nullptr && *full == std::get<SchemeResponse>(screening));
  } else {
    check(request.method != "POST");
  }

  if (auto* response = std::get_if<SchemeResponse>(&outcome)) {
    check(response->status == 200 || response->status == 405 || response->status == 500);
    check(response->headers.size() >= 2);
    check(response->headers.back().first == "Access-Control-Expose-Headers");
    return 0;
  }
  // A parsed call: answer it both ways with what it carried.
  const CommandCall& call = std::get<CommandCall>(outcome);
  check(request.method == "POST");
  CommandAnswer answer = std::holds_alternative<Json>(call.body)
                             ? CommandAnswer(JsonAnswer{to_json_text(std::get<Json>(call.body))})
                             : CommandAnswer(BytesAnswer{std::get<Bytes>(call.body)});
  auto response = scheme_answer(answer);
  check(response.status == 200 && response.headers[1].second == "ok");
  answer_script(call.callback, call.error, answer);
  answer_script(call.callback, call.error, error_text(call.command));
  return 0;
}
