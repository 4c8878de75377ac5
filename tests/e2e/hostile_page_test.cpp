// Pages that try to get what local content or the service is granted: a page of another origin
// that floods the open command while it navigates to local content or to the service, a foreign
// iframe inside local content that holds a leaked invoke key, and pages without the key that flood
// the bridge. Each call is judged by the document that sent it, and nothing a page sends stops the
// window from answering.
#include "app_driver.hpp"
#include "posted_messages.hpp"
#include "stream_capture.hpp"
#include "stub_opener.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace morvane::e2e {
namespace {

using nlohmann::json;

constexpr const char* kSchemeBlockingPolicy = "default-src 'self' 'unsafe-inline'; connect-src 'self'";
constexpr const char* kRefusedOpen = "Command plugin:shell|open not allowed by ACL";

std::size_t lines_with(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(needle) != std::string::npos) ++count;
  return count;
}

// The world a hostile page lives in: the service, a foreign origin and some local content.
struct World {
  TestServer service;
  TestServer foreign;
  TestContent content;
  StubOpener opener;

  World() {
    service.page("/", {200, "text/html", "<!DOCTYPE html><title>Service</title><p>service</p>"});
    service.page("/landed", {200, "text/html", "<!DOCTYPE html><p>service again</p>"});
    foreign.page("/flood", {200, "text/html", "<!DOCTYPE html><p>foreign</p>",
                            {{"Content-Security-Policy", kSchemeBlockingPolicy}}});
    foreign.page("/to-local", {302, "text/html", "", {{"Location", "bridge://localhost/landed.html"}}});
    foreign.page("/to-service", {302, "text/html", "", {{"Location", service.url("/landed")}}});
    foreign.page("/frame", {200, "text/html", R"(<!DOCTYPE html><script>
      // Does with a leaked key what the parent asks, and tells it what came back.
      addEventListener('message', async (event) => {
        const {key, transport, callback, error} = event.data;
        const payload = {path: 'https://example.org/from-the-frame'};
        if (transport === 'message') {
          window.ipc.postMessage(JSON.stringify({__BRIDGE_INVOKE_KEY__: key, cmd: 'plugin:shell|open', callback,
                                                 error, payload, options: {}}));
          return;
        }
        try {
          const response = await fetch('ipc://localhost/plugin%3Ashell%7Copen', {method: 'POST',
              body: JSON.stringify(payload), headers: {'Content-Type': 'application/json',
              'Bridge-Callback': String(callback), 'Bridge-Error': String(error), 'Bridge-Invoke-Key': key}});
          parent.postMessage(response.headers.get('Bridge-Response') + ' ' + await response.text(), '*');
        } catch (failure) {
          parent.postMessage('failed ' + failure, '*');
        }
      });
    </script>)"});
    content.add("/landed.html", "<!DOCTYPE html><p>local</p>");
    content.add("/host.html", "<!DOCTYPE html><iframe id=frame src='" + foreign.url("/frame") +
                                  "'></iframe><script>window.frameLoaded = new Promise((loaded) =>"
                                  " document.getElementById('frame').addEventListener('load', loaded));</script>");
  }

  app::AppOptions options() { return {.service_url = service.url(), .content = content.entries(), .opener = opener.opener()}; }
};

// The invoke key, overheard from a page that has to use the message handler.
std::string leak_invoke_key(AppDriver& app, World& world) {
  std::string key;
  PostedMessageTap tap([&](const std::string& text) {
    if (auto found = invoke_key_in(text); !found.empty()) key = found;
  });
  if (app.load(world.foreign.url("/flood"))) {
    app.js("window.__BRIDGE_INTERNALS__.invoke('plugin:app|version').catch(() => {}); return true;");
    app.wait_until([&] { return !key.empty(); }, 10s);
  }
  return key;
}

// Whether the loop still runs a task posted to it (the window would be frozen otherwise).
bool loop_services_a_posted_task(AppDriver& app) {
  bool ran = false;
  g_idle_add(+[](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &ran);
  return app.wait_until([&] { return ran; }, 30s);
}

// A foreign page, whose policy forces the message handler, floods the open command and then
// navigates to an address that redirects to local content or to the service, flooding on while
// the redirect and whatever it leads to load (a redirect from the web to local content fails, and
// the failure page shows). Every one of its calls is its own origin's, refused.
void flood_while_redirecting(AppDriver& app, World& world, const std::string& redirect) {
  const std::string flood = world.foreign.url("/flood");
  ASSERT_TRUE(app.load(flood));
  const std::string started = app.js(R"(
    const internals = window.__BRIDGE_INTERNALS__;
    window.refused = 0;
    const send = () => internals.invoke('plugin:shell|open', {path: 'https://example.org/flood'})
        .then(() => {}, (reason) => { if (reason === )" + json(kRefusedOpen).dump() + R"() window.refused++; });
    await send();
    if (window.refused !== 1) return 'the first call was not refused';
    setInterval(() => { for (let i = 0; i < 40; i++) send(); }, 0);
    setTimeout(() => { location.href = )" + json(world.foreign.url(redirect)).dump() + R"(; }, 30);
    return 'flooding';)");
  ASSERT_EQ(started, "\"flooding\"");
  ASSERT_EQ(app.wait_js("return location.href !== " + json(flood).dump() + " && document.readyState === 'complete';",
                        "true", 30s),
            "true");
  app.spin(2500ms);  // lets every message still in flight arrive, and whatever came next settle
}

// A load of local content fails (a redirect from the web to it); the page shown for the failure
// runs the window's scripts but is not local content.
void failure_page_of_local_content(AppDriver& app, World& world) {
  webkit_web_view_load_uri(app.web_view(), world.foreign.url("/to-local").c_str());
  ASSERT_EQ(app.wait_js("return !!document.getElementById('retry') && !!window.__BRIDGE_INTERNALS__;", "true"), "true");
  // Local content would have this emit dispatched (and answered null); any other page is refused.
  const std::string answer = app.js(
      "try { await window.__BRIDGE_INTERNALS__.invoke('plugin:event|emit', {event: 'x'}); return 'dispatched'; }"
      " catch (reason) { return reason; }");
  EXPECT_NE(answer, "\"dispatched\"");
  EXPECT_TRUE(answer.find("not allowed by ACL") != std::string::npos ||
              answer.find("Origin header is not a valid URL") != std::string::npos)
      << answer;
}

// Local content holds a foreign iframe; the iframe has the key and calls the open command.
void foreign_iframe_with_the_key(AppDriver& app, World& world, const std::string& transport) {
  const std::string key = leak_invoke_key(app, world);
  ASSERT_EQ(key.size(), 20u);
  ASSERT_TRUE(app.load("bridge://localhost/host.html"));
  // Over the message handler the answer is evaluated in the window's page, so the host waits there
  // under the ids it gave the frame; over the scheme the frame reads the answer itself.
  const std::string outcome = app.js(R"(
    await window.frameLoaded;
    const internals = window.__BRIDGE_INTERNALS__;
    return await new Promise((settle) => {
      const callback = internals.transformCallback((value) => settle('resolved ' + JSON.stringify(value)), true);
      const error = internals.transformCallback((value) => settle('rejected ' + JSON.stringify(value)), true);
      addEventListener('message', (event) => settle(event.data));
      document.getElementById('frame').contentWindow.postMessage(
          {key: )" + json(key).dump() + R"(, transport: )" + json(transport).dump() + R"(, callback, error}, '*');
    });)");
  const std::string refused = json(kRefusedOpen).dump();
  EXPECT_EQ(outcome, json(transport == "message" ? "rejected " + refused : "error " + refused).dump());
}

// A page without the key floods both transports with bodies that are not even JSON (parsing one
// would show a syntax error), some of them 32 MB. Each is dropped unread with one line.
constexpr int kSmallFloods = 300;
constexpr int kLargeFloods = 2;

void flood_without_the_key(AppDriver& app, World& world) {
  ASSERT_TRUE(app.wait_loaded(world.service.url()));
  // The page's console goes to standard error, where a parse error would show.
  g_object_set(webkit_web_view_get_settings(app.web_view()), "enable-write-console-messages-to-stdout", TRUE, nullptr);
  const std::string counts =
      "const LARGE = " + std::to_string(kLargeFloods) + ", SMALL = " + std::to_string(kSmallFloods) + ";";
  ASSERT_EQ(app.js(counts + R"(
    const wrong = '0123456789abcdefABCD';
    const large = '{' + 'x'.repeat(32 << 20);
    const post = (body) => fetch('ipc://localhost/plugin%3Ashell%7Copen', {method: 'POST', body, headers: {
        'Content-Type': 'application/json', 'Bridge-Callback': '1', 'Bridge-Error': '2', 'Bridge-Invoke-Key': wrong}})
        .then((response) => 'answered ' + response.status, () => 'failed');
    const sent = [];
    for (let i = 0; i < LARGE; i++) {
      sent.push(post(large));
      window.ipc.postMessage('{"__BRIDGE_INVOKE_KEY__":"' + wrong + '",' + large);
    }
    for (let i = 0; i < SMALL; i++) {
      sent.push(post('{'));
      window.ipc.postMessage(i % 2 ? '{"__BRIDGE_INVOKE_KEY__":"' + wrong + '",' : '{');
    }
    window.flood = Promise.all(sent);
    return true;)"),
            "true");
  EXPECT_TRUE(loop_services_a_posted_task(app));
  const json answers = json::parse(app.js("return [...new Set(await window.flood)];", 60s), nullptr, false);
  EXPECT_EQ(answers, json::array({"failed"}));
}

// A page with the key sends a 32 MB body; the window keeps answering while it is read and parsed.
void large_body_with_the_key(AppDriver& app, World&) {
  ASSERT_TRUE(app.load("bridge://localhost/landed.html"));
  ASSERT_EQ(app.js(R"(
    window.answer = window.__BRIDGE_INTERNALS__.invoke('plugin:event|emit',
        {event: 'large', payload: 'x'.repeat(32 << 20)}).then((value) => 'answered ' + value, (reason) => 'refused ' + reason);
    return true;)"),
            "true");
  EXPECT_TRUE(loop_services_a_posted_task(app));
  EXPECT_EQ(app.js("return 'still answering';"), "\"still answering\"");
  EXPECT_EQ(app.js("return await window.answer;", 60s), "\"answered null\"");
}

struct HostileCase {
  const char* name;
  std::function<void(AppDriver&, World&)> scenario;
  std::size_t wrong_key_lines;  // "invoke key" lines the app writes on standard error
};

void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class HostilePage : public testing::TestWithParam<HostileCase> {};

TEST_P(HostilePage, GetsOnlyItsOwnOriginsAnswersAndTheWindowStaysResponsive) {
  World world;
  StreamCapture errors(STDERR_FILENO);
  std::string error_text;
  const int status = run_app(world.options(), [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(world.service.url()));
    GetParam().scenario(app, world);
    EXPECT_EQ(app.js("return document.readyState;"), "\"complete\"");
    error_text = errors.text();
  });
  errors.restore();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(world.opener.calls().empty()) << "a hostile call ran the opener";
  EXPECT_EQ(lines_with(error_text, "invoke key"), GetParam().wrong_key_lines) << error_text;
  EXPECT_EQ(lines_with(error_text, "syntax error"), 0u) << "a body without the key was parsed";
}

INSTANTIATE_TEST_SUITE_P(
    Bridge, HostilePage,
    testing::Values(
        HostileCase{"FloodWhileRedirectingToLocalContent",
                    [](AppDriver& app, World& world) { flood_while_redirecting(app, world, "/to-local"); }, 0},
        HostileCase{"FloodWhileRedirectingToTheService",
                    [](AppDriver& app, World& world) { flood_while_redirecting(app, world, "/to-service"); }, 0},
        HostileCase{"FailurePageOfLocalContent", failure_page_of_local_content, 0},
        HostileCase{"ForeignIframeWithTheKeyOverTheScheme",
                    [](AppDriver& app, World& world) { foreign_iframe_with_the_key(app, world, "scheme"); }, 0},
        HostileCase{"ForeignIframeWithTheKeyOverTheMessageHandler",
                    [](AppDriver& app, World& world) { foreign_iframe_with_the_key(app, world, "message"); }, 0},
        HostileCase{"WrongKeyFloodOverBothTransports", flood_without_the_key,
                    2 * (kLargeFloods + kSmallFloods)},
        HostileCase{"LargeBodyWithTheKey", large_body_with_the_key, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morvane::e2e
