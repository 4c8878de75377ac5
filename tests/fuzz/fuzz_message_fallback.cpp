// Text posted to the "ipc" message handler: anything page script can pass to window.ipc.postMessage.

#include "bridge/callback_script.hpp"
#include "bridge/command_args.hpp"
#include "bridge/json_text.hpp"
#include "bridge/message_fallback.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace morvane::bridge;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto call = parse_posted_message({text, "https://chat.example/", "main", "main"});
  if (!call) {
    check(!call.error().empty());
    console_error_script(call.error());
  } else {
    auto path = required_argument<std::string>(*call, "path");
    auto with = optional_argument<std::string>(*call, "with");
    (void)path, (void)with;
    answer_script(call->callback, call->error, JsonAnswer{to_json_text(std::get<Json>(call->body))});
  }

  // Whatever parses must write back out to text that reads back as the same value, and the
  // evaluation form of valid JSON must be accepted by the validator used before evaluating.
  if (auto value = parse_json(text)) {
    std::string written = to_json_text(*value);
    check(is_json_text(written));
    auto reread = parse_json(written);
    check(reread.has_value() && *reread == *value);
    answer_script(1, 2, JsonAnswer{written});
  }
  if (is_json_text(text)) script_value_of_json(text);
  return 0;
}
