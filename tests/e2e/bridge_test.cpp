// The command bridge and its authorization in the real engine: what the service page and local
// content get back for every command, over the scheme and over the message fallback, and what the
// scheme answers to requests the page script makes by hand.
#include "app_driver.hpp"
#include "bridge/permission_manifests.hpp"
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
#include <map>
#include <regex>
#include <sstream>

namespace morvane::e2e {
namespace {

using nlohmann::json;

constexpr const char* kServicePage = "<!DOCTYPE html><title>Service</title><p>service</p>";
// Blocks fetches to the bridge scheme, so the transport has to fall back to the message handler.
constexpr const char* kSchemeBlockingPolicy = "default-src 'self' 'unsafe-inline'; connect-src 'self'";
constexpr const char* kTransportWarning = "Bridge scheme request failed";

// A page's view of one call: {"resolved": value} or {"rejected": reason}.
constexpr const char* kInvokeEach = R"(
const results = {};
for (const name of NAMES) {
  try { results[name] = {resolved: await window.__BRIDGE_INTERNALS__.invoke(name)}; }
  catch (reason) { results[name] = {rejected: reason}; }
}
return results;)";

// The service page; the same page under another address (a navigation the driver can wait for:
// it waits for an address that starts with the one given); and under a policy that blocks the
// bridge scheme.
void serve_service_pages(TestServer& service) {
  service.page("/", {200, "text/html", kServicePage});
  service.page("/again", {200, "text/html", kServicePage});
  service.page("/blocked", {200, "text/html", kServicePage, {{"Content-Security-Policy", kSchemeBlockingPolicy}}});
}

// Every command the permission manifests name, 168 of them.
std::vector<std::string> manifest_command_names() {
  std::vector<std::string> names;
  for (const auto& [key, manifest] : bridge::compiled_permission_manifests()) {
    const std::string plugin = key.starts_with("core:") ? key.substr(5) : key;
    for (const auto& [identifier, permission] : manifest.permissions)
      for (const auto& command : permission.commands_allowed) names.push_back("plugin:" + plugin + "|" + command);
  }
  return names;
}

// What the service page gets back when it invokes a command with the default payload: the table
// grants its origin the open command only (which then wants an address), everything else is refused.
const std::map<std::string, json> kServicePageAnswers = {
    {"plugin:shell|open",
     {{"rejected", "invalid args `path` for command `open`: command open missing required key path"}}},
};

json expected_service_answer(const std::string& name) {
  const auto row = kServicePageAnswers.find(name);
  return row != kServicePageAnswers.end() ? row->second
                                          : json{{"rejected", "Command " + name + " not allowed by ACL"}};
}

std::vector<std::string> service_page_probe_names() {
  auto names = manifest_command_names();
  names.insert(names.end(), {"plugin:shell", "plugin:shell|open|x", "plugin:Shell|open", "greet"});
  return names;
}

json invoke_each(AppDriver& app, const std::vector<std::string>& names) {
  std::string body = kInvokeEach;
  body.replace(body.find("NAMES"), 5, json(names).dump());
  return json::parse(app.js(body, 90s), nullptr, false);
}

std::size_t count_of(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}

// The engine then writes every console message of the page to standard error.
void log_page_console(AppDriver& app) {
  g_object_set(webkit_web_view_get_settings(app.web_view()), "enable-write-console-messages-to-stdout", TRUE, nullptr);
}

struct TransportCase {
  const char* name;
  const char* path;             // of the service page the calls come from
  std::size_t scheme_failures;  // bridge scheme requests the page's policy refuses, each warned about
};

void PrintTo(const TransportCase& transport, std::ostream* out) { *out << transport.name; }

class ServicePageCalls : public testing::TestWithParam<TransportCase> {};

TEST_P(ServicePageCalls, AreRefusedExceptOpenWhichTheServiceOriginIsGranted) {
  const auto names = service_page_probe_names();
  ASSERT_EQ(names.size(), 168u + 4u);
  TestServer service;
  serve_service_pages(service);
  StubOpener stub;
  StreamCapture console(STDERR_FILENO);  // where the engine writes the page's console
  std::string console_text;
  const int status = run_app({.service_url = service.url(), .opener = stub.opener()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    log_page_console(app);
    ASSERT_TRUE(app.load(service.url(GetParam().path)));  // a new page, with the console setting in effect
    const json results = invoke_each(app, names);
    ASSERT_TRUE(results.is_object()) << results;
    for (const auto& name : names) EXPECT_EQ(results.value(name, json()), expected_service_answer(name)) << name;
    app.spin(300ms);  // lets late console lines arrive
    console_text = console.text();
  });
  console.restore();
  EXPECT_EQ(status, 0);
  // The first refused request is warned about and resent; later calls skip the scheme altogether.
  EXPECT_EQ(count_of(console_text, kTransportWarning), GetParam().scheme_failures) << console_text;
  EXPECT_EQ(count_of(console_text, "Refused to connect to ipc:"), GetParam().scheme_failures) << console_text;
  EXPECT_TRUE(stub.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Bridge, ServicePageCalls,
                         testing::Values(TransportCase{"OverTheScheme", "/again", 0},
                                         TransportCase{"OverTheMessageHandler", "/blocked", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Z85 text, the invoke key's alphabet; a run of 20 of these could be a key.
bool has_key_shaped_run(const std::string& text) {
  static const std::regex run(R"([0-9a-zA-Z.\-:+=^!/*?&<>()\[\]{}@%$#]{20})");
  return std::regex_search(text, run);
}

// The request is failed unread, like a network failure: no answer, and nothing held for it.
TEST(Bridge, CallWithAWrongKeyGetsNoAnswerAndLeavesOneLineNamingNoKey) {
  TestServer service;
  serve_service_pages(service);
  const std::string wrong_key = "0123456789abcdefABCD";
  StreamCapture errors(STDERR_FILENO);
  std::string error_text;
  std::string settled;
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    EXPECT_EQ(app.js(R"(
      window.settled = 'pending';
      fetch('ipc://localhost/plugin%3Aevent%7Clisten', {method: 'POST', body: '{}', headers: {
        'Content-Type': 'application/json', 'Bridge-Callback': '1', 'Bridge-Error': '2',
        'Bridge-Invoke-Key': )" + json(wrong_key).dump() + R"(,
      }}).then((response) => { window.settled = 'answered ' + response.status; },
               (failure) => { window.settled = 'failed ' + failure; });
      return true;)"),
              "true");
    app.wait_until([&] { return errors.text().find("invoke key") != std::string::npos; }, 10s);
    app.wait_js("return window.settled !== 'pending';", "true", 10s);
    settled = app.js("return window.settled;");
    error_text = errors.text();
  });
  errors.restore();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(settled.starts_with("\"failed ")) << settled;
  std::vector<std::string> key_lines;
  std::istringstream lines(error_text);
  for (std::string line; std::getline(lines, line);)
    if (line.find("invoke key") != std::string::npos) key_lines.push_back(line);
  ASSERT_EQ(key_lines.size(), 1u) << error_text;
  EXPECT_EQ(key_lines[0].find(wrong_key), std::string::npos) << key_lines[0];
  EXPECT_FALSE(has_key_shaped_run(key_lines[0])) << key_lines[0];
}

TEST(Bridge, SchemeRefusesGetWithAnAnswerThePageCanRead) {
  TestServer service;
  serve_service_pages(service);
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    const json answer = json::parse(app.js(R"(
      const response = await fetch('ipc://localhost/x');
      return {status: response.status, type: response.type, contentType: response.headers.get('Content-Type'),
              body: await response.text()};)"), nullptr, false);
    // Readable at all from another origin only because the answer allows every origin.
    EXPECT_EQ(answer, json({{"status", 405}, {"type", "cors"}, {"contentType", "text/plain"},
                            {"body", "only POST and OPTIONS are allowed"}}));
  });
  EXPECT_EQ(status, 0);
}

TEST(Bridge, LocalContentInMainIsDispatchedOnlyWhatTheTableGrants) {
  TestServer service;
  serve_service_pages(service);
  StubOpener stub;
  TestContent content;
  content.add("/test.html", "<!DOCTYPE html><p>local</p>");
  const int status = run_app(
      {.service_url = service.url(), .content = content.entries(), .opener = stub.opener()}, [&](AppDriver& app) {
        ASSERT_TRUE(app.wait_loaded(service.url()));
        ASSERT_TRUE(app.load("bridge://localhost/test.html"));
        const json listened = json::parse(app.js(R"(
          const internals = window.__BRIDGE_INTERNALS__;
          return await internals.invoke('plugin:event|listen',
              {event: 'bridge://focus', target: {kind: 'Any'}, handler: internals.transformCallback(() => {})});)"),
                                          nullptr, false);
        EXPECT_TRUE(listened.is_number_unsigned()) << listened;

        const json results = invoke_each(app, {"plugin:app|version", "plugin:window|set_title", "greet",
                                               "plugin:shell|open", "plugin:shell|execute"});
        EXPECT_EQ(results, json({
                               {"plugin:app|version", {{"rejected", "Command version not found"}}},
                               {"plugin:window|set_title",
                                {{"rejected", "Command plugin:window|set_title not allowed by ACL"}}},
                               {"greet", {{"rejected", "Command greet not found"}}},
                               {"plugin:shell|open",
                                {{"rejected", "invalid args `path` for command `open`: command open "
                                              "missing required key path"}}},
                               {"plugin:shell|execute",
                                {{"rejected", "Command plugin:shell|execute not allowed by ACL"}}},
                           }));
      });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stub.calls().empty());
}

// The invoke key as the message fallback carries it to the native handler: the one place outside
// the page's transport where it shows. Loads the blocked page and leaves the app on it.
std::string capture_invoke_key(AppDriver& app, const std::string& blocked_page) {
  std::string key;
  PostedMessageTap tap([&](const std::string& text) {
    if (auto found = invoke_key_in(text); !found.empty()) key = found;
  });
  if (app.load(blocked_page)) {
    app.js("window.__BRIDGE_INTERNALS__.invoke('plugin:app|version').catch(() => {}); return true;");
    app.wait_until([&] { return !key.empty(); }, 10s);
  }
  return key;
}

// Page script that tries to overhear the transport: setters on Object.prototype for the names
// the key travels under, and wrappers around what a transport would naturally call. Each one
// records what it saw as text in `overheard`.
constexpr const char* kEavesdroppers = R"(
const stringify = JSON.stringify;
window.overheard = [];
let recording = false;
const record = (where, value) => {
  if (recording) return;
  recording = true;
  let text;
  try { text = typeof value === 'string' ? value : stringify(value); } catch (_) {}
  try { window.overheard.push(where + ': ' + (text ?? String(value))); } catch (_) {}
  recording = false;
};
for (const name of ['Bridge-Invoke-Key', 'bridge-invoke-key', '__BRIDGE_INVOKE_KEY__', 'headers', 'body', 'method',
                    'options', 'payload', 'cmd']) {
  Object.defineProperty(Object.prototype, name, {
    configurable: true,
    set(value) {
      record('set ' + name, value);
      Object.defineProperty(this, name, {value, writable: true, enumerable: true, configurable: true});
    },
  });
}
Object.defineProperty(Object.prototype, 'toJSON', {configurable: true, writable: true, value(key) {
  record('toJSON ' + key, this);
  return this;
}});
JSON.stringify = function (...args) { record('JSON.stringify', args[0]); return stringify.apply(this, args); };
const fetchBefore = window.fetch;
window.fetch = function (...args) { record('fetch', args); return fetchBefore.apply(this, args); };
for (const method of ['append', 'set']) {
  const before = Headers.prototype[method];
  Headers.prototype[method] = function (...args) { record('Headers.' + method, args); return before.apply(this, args); };
}
try {
  const handler = window.ipc;
  const post = handler.postMessage;
  handler.postMessage = function (text) { record('postMessage', text); return post.call(this, text); };
} catch (_) {}
return true;)";

// Everything reachable from the window and the bridge internals, walked breadth first through
// properties (values, getters and setters, getter results), prototypes and map entries: the paths
// where the key shows as a string or in a function's source text.
constexpr const char* kFindKey = R"(
const key = KEY;
const found = [];
const toSource = Function.prototype.toString;
const seen = new Set();
const queue = [[window, 'window'], [window.__BRIDGE_INTERNALS__, '__BRIDGE_INTERNALS__']];
const check = (value, path) => {
  if (typeof value === 'string') { if (value.includes(key)) found.push(path); return; }
  if (value !== null && (typeof value === 'object' || typeof value === 'function')) queue.push([value, path]);
};
let next = 0;
while (next < queue.length && seen.size < 40000) {
  const [object, path] = queue[next++];
  if (seen.has(object)) continue;
  seen.add(object);
  if (typeof object === 'function') {
    try { if (toSource.call(object).includes(key)) found.push(path + ' (source)'); } catch (_) {}
  }
  try { if (object instanceof Map) for (const [name, value] of object) { check(name, path + '<key>'); check(value, path + '<value>'); } } catch (_) {}
  let names = [];
  try { names = Reflect.ownKeys(object); } catch (_) {}
  for (const name of names) {
    const where = path + '.' + String(name);
    let descriptor;
    try { descriptor = Object.getOwnPropertyDescriptor(object, name); } catch (_) { continue; }
    if (!descriptor) continue;
    if ('value' in descriptor) { check(descriptor.value, where); continue; }
    check(descriptor.get, where + ' (get)');
    check(descriptor.set, where + ' (set)');
    if (descriptor.get) { try { check(descriptor.get.call(object), where); } catch (_) {} }
  }
  try { check(Object.getPrototypeOf(object), path + '.__proto__'); } catch (_) {}
}
for (const text of window.overheard) if (text.includes(key)) found.push('overheard ' + text.slice(0, text.indexOf(':')));
if (document.documentElement.outerHTML.includes(key)) found.push('document');
return {found, walked: seen.size, overheard: window.overheard.length};)";

TEST(Bridge, PageScriptCannotReadTheInvokeKey) {
  TestServer service;
  serve_service_pages(service);
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    const std::string key = capture_invoke_key(app, service.url("/blocked"));
    ASSERT_EQ(key.size(), 20u);
    std::string find_key = kFindKey;
    find_key.replace(find_key.find("KEY"), 3, json(key).dump());

    // Over the scheme, then over the message fallback: each with eavesdroppers installed first.
    for (const std::string path : {"/again", "/blocked"}) {
      SCOPED_TRACE(path);
      ASSERT_TRUE(app.load(service.url(path)));
      ASSERT_EQ(app.js(kEavesdroppers), "true");
      const json answers = json::parse(app.js(R"(
        const internals = window.__BRIDGE_INTERNALS__;
        const answers = [];
        for (const payload of [{a: 1}, new Map([['b', 2]]), [1, 2], {__BRIDGE_TO_IPC_KEY__() { return 3; }}]) {
          try { answers.push(await internals.invoke('plugin:event|listen', payload, {headers: {'X-Extra': 'on'}})); }
          catch (reason) { answers.push(reason); }
        }
        return answers;)"), nullptr, false);
      EXPECT_EQ(answers, json(std::vector<std::string>(4, "Command plugin:event|listen not allowed by ACL")));
      const json search = json::parse(app.js(find_key, 60s), nullptr, false);
      ASSERT_TRUE(search.is_object()) << search;
      EXPECT_EQ(search["found"], json::array()) << "the key shows there";
      EXPECT_GT(search["walked"].get<int>(), 1000);  // the walk went somewhere
      EXPECT_GT(search["overheard"].get<int>(), 0);   // the eavesdroppers were listening
    }
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
