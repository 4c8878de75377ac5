// Calls as pages can shape them, through parsing and authorization: random commands, calling
// addresses, window and web view labels and keys, over both transports. Aborts if a call reaches a
// plug-in although the permission table refuses it: a wrong key, a label other than "main", a
// command the table does not grant, or an address that is neither local content nor the service.

#include "bridge/access_table.hpp"
#include "bridge/authorizer.hpp"
#include "bridge/channel_plugin.hpp"
#include "bridge/json_text.hpp"
#include "bridge/message_fallback.hpp"
#include "bridge/scheme_handler.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace morvane;
using namespace morvane::bridge;

constexpr const char* kKey = "Kx/3]!k0=aKx/3]!k0=a";
constexpr const char* kService = "https://chat.example/";

void check(bool condition) {
  if (!condition) std::abort();
}

// Records what reaches it, and answers so every call ends.
class RecordingPlugin : public bridge::Plugin {
 public:
  explicit RecordingPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  bool handle(bridge::PluginInvocation& invocation) override {
    ++handled;
    invocation.respond(JsonAnswer{"null"});
    return true;
  }
  int handled = 0;

 private:
  std::string name_;
};

const AccessTable& table() {
  static const AccessTable built = *build_access_table(kService);
  return built;
}

std::string lower(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Whether the address could be local content or the service at all: its scheme and the host the
// table knows for it. Anything else is certainly refused.
bool could_be_granted_origin(const std::string& url) {
  const std::string text = lower(url);
  const auto colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string scheme = text.substr(0, colon);
  if (scheme == "bridge") return text.find("localhost") != std::string::npos;
  if (scheme == "https") return text.find("chat.example") != std::string::npos;
  return false;
}

// Text that is most often one of the interesting values and sometimes anything.
std::string pick(FuzzedDataProvider& input, std::initializer_list<const char*> usual, std::size_t length) {
  const auto index = input.ConsumeIntegralInRange<std::size_t>(0, usual.size());
  if (index < usual.size()) return *(usual.begin() + index);
  return input.ConsumeRandomLengthString(length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Built once: the table never changes, and commands run inline so their effect is seen at once.
  static const auto plugin = std::make_shared<RecordingPlugin>("");
  static Authorizer authorizer(
      table(), kKey, [](std::function<void()> task) { task(); },
      [](std::string_view) -> std::shared_ptr<bridge::Plugin> { return plugin; });
  plugin->handled = 0;

  const std::string command = pick(input,
                                   {"plugin:shell|open", "plugin:shell|execute", "plugin:event|listen",
                                    "plugin:window|set_title", "plugin:app|version", "plugin:Shell|open",
                                    "plugin:shell|open|x", "plugin:shell", "plugin:__BRIDGE_CHANNEL__|fetch", "open"},
                                   48);
  const std::string url = pick(input,
                               {"bridge://localhost", "bridge://localhost/index.html", "BRIDGE://LOCALHOST/",
                                "bridge://localhost.evil/", "bridge://evil/", "https://chat.example",
                                "https://chat.example.evil/", "http://chat.example/", "https://evil.example/",
                                "about:blank", "null", "", "ipc://localhost"},
                               64);
  const std::string window = pick(input, {"main", "Main", "main2", "", "*"}, 16);
  const std::string webview = pick(input, {"main", "Main", "other", ""}, 16);
  const std::string key = input.ConsumeBool() ? kKey : pick(input, {"", "Kx/3]!k0=aKx/3]!k0=A", "Kx/3]!k0=a"}, 24);
  const bool by_scheme = input.ConsumeBool();
  const std::string payload = input.ConsumeRandomLengthString(128);

  std::expected<CommandCall, std::string> call = std::unexpected(std::string());
  if (by_scheme) {
    SchemeRequest request;
    request.method = "POST";
    request.url = "ipc://localhost/" + command;
    request.headers = {{"Content-Type", "application/json"}, {"Origin", url}, {"Bridge-Callback", "1"},
                       {"Bridge-Error", "2"}, {"Bridge-Invoke-Key", key}};
    request.body = Bytes(payload.begin(), payload.end());
    request.window_label = window;
    request.webview_label = webview;
    const auto screening = screen_scheme_request(request, [&](std::string_view given) { return given == kKey; },
                                                 [&](const CommandCall& head) { return authorizer.refusal(head); });
    if (std::holds_alternative<ScreenedOut>(screening)) {
      check(key != kKey);
      return 0;
    }
    auto handled = handle_scheme_request(request);
    if (auto* parsed = std::get_if<CommandCall>(&handled)) call = std::move(*parsed);
    if (std::holds_alternative<SchemeResponse>(screening)) {
      // Refused from the head: the full road must refuse it too, never dispatch it.
      check(key == kKey);
      if (call) {
        int answers = 0;
        authorizer.handle_call(*call, [&](CommandAnswer) { ++answers; });
        check(plugin->handled == 0 && answers == 1);
      }
      return 0;
    }
  } else {
    Json envelope = {{"__BRIDGE_INVOKE_KEY__", key}, {"cmd", command}, {"callback", 1}, {"error", 2}};
    if (auto body = parse_json(payload)) envelope["payload"] = std::move(*body);
    call = parse_posted_message({to_json_text(envelope), url, window, webview});
  }
  if (!call) return 0;

  int answers = 0;
  authorizer.handle_call(*call, [&](CommandAnswer) { ++answers; });
  if (plugin->handled == 0) {
    check(answers == (key == kKey ? 1 : 0));
    return 0;
  }
  // It was dispatched: every condition of a grant must be possible.
  check(key == kKey);
  check(answers == 1);
  if (call->command == kChannelFetchCommand) return 0;  // never authorized: the channel's own fetch
  check(window == "main");  // the table's grants name no web views
  check(table().allowed.contains(call->command));
  check(could_be_granted_origin(call->url));
  return 0;
}
