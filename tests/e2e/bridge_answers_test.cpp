// Answers the native side writes as script, evaluated in the real engine: the evaluation
// formatter's round trip for awkward JSON, and channel messages inline or fetched by the page.
#include "app_driver.hpp"
#include "bridge/callback_script.hpp"
#include "bridge/channel.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace morvane::e2e {
namespace {

using nlohmann::json;

// A JSON string literal that script reads back as exactly `text`, whatever bytes it holds.
std::string script_string(const std::string& text) { return json(text).dump(-1, ' ', true); }

// Runs the app on a plain service page.
int run_on_service_page(const std::function<void(AppDriver&)>& scenario) {
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  return run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    scenario(app);
  });
}

// Awkward pieces of JSON text; the long cases are built from them.
const std::vector<std::pair<std::string, std::string>> kTrickyJson = {
    {"quotes", R"({"text":"it's \"quoted\" and 'single'","'":"\""})"},
    {"backslashes", R"(["\\", "\\\\n", "C:\\path\\to\\", "\\u0041 is not an escape here"])"},
    {"separators raw", "[\"a\xE2\x80\xA8" "b\xE2\x80\xA9" "c\", \"\xE2\x80\xA8\"]"},
    {"separators escaped", R"("\u2028\u2029")"},
    {"script end", R"({"html":"</script><script>window.injected = 1</script><!--"})"},
    {"nul", R"(["a\u0000b", "\u0000"])"},
    {"lone surrogates", R"(["\ud800", "\udfff", "x\ud83dy", "\udc00\ud800"])"},
    {"pair", R"("\ud83d\ude00 and raw )" "\xF0\x9F\x98\x80" R"(")"},
    {"prototype key", R"({"__proto__":{"polluted":true},"a":1})"},
    {"line breaks", "{\n\"a\" :\r\n[1,\t2],\"b\":\"x\\ny\\r\\nz\"\n}"},
    {"controls", R"("\b\f\n\r\t\u0001\u001f\u007f")"},
    {"numbers", R"([0, -0, 1e308, -1.5e-300, 12345678901234567890, 0.1])"},
    {"empty", R"([{}, [], "", null, true, false])"},
};

// The same pieces repeated past the inline limit: an object, an array and a bare string.
std::vector<std::pair<std::string, std::string>> long_tricky_json() {
  std::string object = "{", array = "[", text = "\"";
  for (int round = 0; object.size() <= 3 * bridge::kInlineJsonLimit; ++round) {
    for (const auto& [name, piece] : kTrickyJson) {
      if (object.size() > 1) object += ",";
      object += json(name + " " + std::to_string(round)).dump() + ":" + piece;
      if (array.size() > 1) array += ",";
      array += piece;
    }
    text += "\\\"'\\\\</script>\\u0000\\ud800\xE2\x80\xA8\xE2\x80\xA9\\n";
  }
  return {{"long object", object + "}"}, {"long array", array + "]"}, {"long string", text + "\""}};
}

// Registers a success and an error callback for `name`; each keeps what it gets in `got`.
std::pair<std::uint32_t, std::uint32_t> register_callbacks(AppDriver& app, const std::string& name) {
  const json ids = json::parse(app.js(R"(
    const internals = window.__BRIDGE_INTERNALS__;
    window.got ||= {};
    const name = )" + script_string(name) + R"(;
    return [internals.transformCallback((value) => { window.got[name] = {ok: value}; }, true),
            internals.transformCallback((value) => { window.got[name] = {error: value}; }, true)];)"),
                               nullptr, false);
  return {ids.at(0).get<std::uint32_t>(), ids.at(1).get<std::uint32_t>()};
}

// Whether `got[name]` holds {<kind>: the value JSON.parse makes of `original`}.
std::string compare_in_page(AppDriver& app, const std::string& name, const std::string& kind,
                            const std::string& original) {
  return app.wait_js(R"(
    const name = )" + script_string(name) + R"(;
    if (!window.got || !(name in window.got)) return 'not answered';
    const expected = JSON.stringify({)" + kind + R"(: JSON.parse()" + script_string(original) + R"()});
    const actual = JSON.stringify(window.got[name]);
    return actual === expected || actual.slice(0, 200) + ' instead of ' + expected.slice(0, 200);)",
                     "true", 10s);
}

TEST(BridgeAnswers, EvaluatedAnswersGiveThePageTheSameValueAsJsonParse) {
  auto cases = kTrickyJson;
  for (auto& long_case : long_tricky_json()) cases.push_back(std::move(long_case));
  const int status = run_on_service_page([&](AppDriver& app) {
    for (const auto& [name, text] : cases) {
      SCOPED_TRACE(name);
      for (const std::string kind : {"ok", "error"}) {
        // Error values are built natively, and the JSON library holds no lone surrogates.
        if (kind == "error" && !json::accept(text)) continue;
        const std::string key = name + " as " + kind;
        const auto [callback, error] = register_callbacks(app, key);
        const bridge::CommandAnswer answer = kind == "ok" ? bridge::CommandAnswer(bridge::JsonAnswer{text})
                                                          : bridge::ErrorAnswer{json::parse(text)};
        const std::string script = bridge::answer_script(callback, error, answer);
        if (kind == "ok" && text.size() > bridge::kInlineJsonLimit && text[0] != '"') {
          EXPECT_NE(script.find("JSON.parse('"), std::string::npos) << "the long form is not exercised";
        }
        app.app().evaluate_in("main", script);
        // An error value is written from the parsed value, whose members the library keeps sorted.
        const std::string sent = kind == "ok" ? text : json::parse(text).dump();
        EXPECT_EQ(compare_in_page(app, key, kind, sent), "true");
      }
    }
    EXPECT_EQ(app.js("return window.injected ?? null;"), "null");
    EXPECT_EQ(app.js("return Object.prototype.polluted ?? null;"), "null");

    // Raw bytes past the inline limit come as an array of their values.
    bridge::Bytes bytes(12000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    const auto [callback, error] = register_callbacks(app, "bytes");
    app.app().evaluate_in("main", bridge::answer_script(callback, error, bridge::BytesAnswer{bytes}));
    EXPECT_EQ(compare_in_page(app, "bytes", "ok", json(bytes).dump()), "true");
  });
  EXPECT_EQ(status, 0);
}

// Records the bridge scheme requests the page makes, by address.
struct SchemeRequests {
  std::vector<std::string> addresses;

  explicit SchemeRequests(WebKitWebView* web_view) {
    g_signal_connect(web_view, "resource-load-started",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebResource*, WebKitURIRequest* request, gpointer raw) {
                       const std::string address = webkit_uri_request_get_uri(request);
                       if (address.starts_with("ipc:")) static_cast<SchemeRequests*>(raw)->addresses.push_back(address);
                     }),
                     this);
  }
};

constexpr const char* kChannelFetch = "ipc://localhost/plugin%3A__BRIDGE_CHANNEL__%7Cfetch";

TEST(BridgeAnswers, ChannelMessagesGoInlineUpToTheLimitAndAreFetchedBeyondIt) {
  const int status = run_on_service_page([&](AppDriver& app) {
    SchemeRequests requests(app.web_view());
    const auto channel_id = json::parse(app.js(R"(
      window.received = [];
      return window.__BRIDGE_INTERNALS__.transformCallback((record) => window.received.push(record));)"),
                                        nullptr, false);
    ASSERT_TRUE(channel_id.is_number_unsigned()) << channel_id;
    bridge::Channel channel(channel_id.get<std::uint32_t>(), app.app().channel_data(),
                            [&app](std::string script) { app.app().evaluate_in("main", std::move(script)); });

    // Each message: what is sent, what the page must see, and whether it came by a fetch.
    struct Step {
      const char* what;
      std::function<void()> send;
      std::string check;  // script over `record`, true when the message arrived intact
      bool fetched;
    };
    const auto text_of_json_size = [](std::size_t size) { return json(std::string(size - 2, 'x')); };
    const auto bytes_of_size = [](std::size_t size) {
      bridge::Bytes bytes(size);
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
      return bytes;
    };
    const auto bytes_check = [](std::size_t size) {
      return "record.message instanceof ArrayBuffer && record.message.byteLength === " + std::to_string(size) +
             " && new Uint8Array(record.message).every((byte, i) => byte === i % 251)";
    };
    ASSERT_EQ(text_of_json_size(8191).dump().size(), 8191u);
    const std::vector<Step> steps = {
        {"8191 bytes of JSON", [&] { channel.send(text_of_json_size(8191)); },
         "record.message === 'x'.repeat(8189)", false},
        {"8192 bytes of JSON", [&] { channel.send(text_of_json_size(8192)); },
         "record.message === 'x'.repeat(8190)", true},
        {"1023 raw bytes", [&] { channel.send(bytes_of_size(1023)); }, bytes_check(1023), false},
        {"1024 raw bytes", [&] { channel.send(bytes_of_size(1024)); }, bytes_check(1024), true},
        {"a small object", [&] { channel.send(json{{"done", true}}); }, "record.message.done === true", false},
    };
    std::size_t fetches = 0;
    for (std::size_t index = 0; index < steps.size(); ++index) {
      const Step& step = steps[index];
      SCOPED_TRACE(step.what);
      step.send();
      EXPECT_EQ(app.wait_js("return window.received.length;", std::to_string(index + 1), 10s),
                std::to_string(index + 1));
      EXPECT_EQ(app.js("const record = window.received[" + std::to_string(index) + "]; return record.index === " +
                       std::to_string(index) + " && (" + step.check + ");"),
                "true");
      fetches += step.fetched;
      const auto fetched = std::ranges::count(requests.addresses, std::string(kChannelFetch));
      EXPECT_EQ(fetched, static_cast<long>(fetches));
    }
    EXPECT_EQ(requests.addresses.size(), fetches) << "only channel fetches went over the scheme";
    // The two large messages took data ids 0 and 1 and were each fetched, which removed them.
    EXPECT_FALSE(app.app().channel_data()->take(0).has_value());
    EXPECT_FALSE(app.app().channel_data()->take(1).has_value());
    EXPECT_EQ(app.app().channel_data()->store(bridge::JsonAnswer{"null"}), 2u);
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
