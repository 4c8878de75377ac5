// What a command receives for each kind of payload a page passes to invoke: the same over the
// scheme and over the message handler. Only binary data travels as raw bytes.
#include "app_driver.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace morvane::e2e {
namespace {

using nlohmann::json;

struct PayloadTransport {
  const char* name;
  const char* page;  // local content; one of them blocks the scheme
};

void PrintTo(const PayloadTransport& transport, std::ostream* out) { *out << transport.name; }

class Payloads : public testing::TestWithParam<PayloadTransport> {};

// The emit command wants an object with an event name; its refusal text tells what it was given.
TEST_P(Payloads, ReachTheCommandAsThePageGaveThem) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  TestContent content;
  content.add("/open.html", "<!DOCTYPE html><p>local</p>");
  content.add("/blocked.html",
              "<!DOCTYPE html><meta http-equiv='Content-Security-Policy' content=\"connect-src 'self'\"><p>local</p>");
  const int status = run_app({.service_url = service.url(), .content = content.entries()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    ASSERT_TRUE(app.load(std::string("bridge://localhost/") + GetParam().page));
    const json answers = json::parse(app.js(R"(
      const payloads = {
        'plain array': [1, 2, 300, 'x'],
        'array of bytes': [1, 2, 3],
        'Uint8Array': new Uint8Array([1, 2, 3]),
        'ArrayBuffer': new Uint8Array([1, 2]).buffer,
        'object with event': {event: 'e', payload: [1, 2, 300]},
      };
      const answers = {};
      for (const [name, payload] of Object.entries(payloads)) {
        try { answers[name] = {resolved: await window.__BRIDGE_INTERNALS__.invoke('plugin:event|emit', payload)}; }
        catch (reason) { answers[name] = {rejected: reason}; }
      }
      return answers;)"),
                                     nullptr, false);
    const json as_json = {{"rejected", "invalid args `event` for command `emit`: command emit missing required key event"}};
    const json as_bytes = {{"rejected", "invalid args `event` for command `emit`: command emit expected a value for key "
                                        "event but the IPC call used a bytes payload"}};
    // Over the message handler binary data becomes arrays of byte values, which is JSON too.
    const bool scheme = std::string(GetParam().name) == "OverTheScheme";
    EXPECT_EQ(answers, json({{"plain array", as_json},
                             {"array of bytes", as_json},
                             {"Uint8Array", scheme ? as_bytes : as_json},
                             {"ArrayBuffer", scheme ? as_bytes : as_json},
                             {"object with event", {{"resolved", nullptr}}}}));
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Bridge, Payloads,
                         testing::Values(PayloadTransport{"OverTheScheme", "open.html"},
                                         PayloadTransport{"OverTheMessageHandler", "blocked.html"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::e2e
