#include "bridge/scheme_handler.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace morvane::bridge {
namespace {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

const HeaderList kValidHeaders = {
    {"Content-Type", "application/json"},
    {"Bridge-Invoke-Key", "key-0123456789abcdef"},
    {"Origin", "bridge://localhost"},
    {"Bridge-Callback", "11"},
    {"Bridge-Error", "12"},
};

// The valid headers with some replaced (empty value: removed) or added.
Headers headers_with(std::initializer_list<std::pair<std::string, std::string>> changes) {
  HeaderList list = kValidHeaders;
  for (const auto& [name, value] : changes) {
    std::erase_if(list, [&](const auto& header) { return header.first == name; });
    if (!value.empty()) list.emplace_back(name, value);
  }
  Headers headers;
  for (auto& [name, value] : list) headers.add(name, value);
  return headers;
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

SchemeRequest post(Headers headers, std::string_view body = "{}", std::string url = "ipc://localhost/plugin%3Ashell%7Copen") {
  SchemeRequest request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.body = bytes(body);
  request.window_label = "main";
  request.webview_label = "main-view";
  return request;
}

const HeaderList kCors = {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "Bridge-Response"}};

SchemeResponse text_answer(int status, std::string_view text) {
  HeaderList headers = {{"Content-Type", "text/plain"}};
  headers.insert(headers.end(), kCors.begin(), kCors.end());
  return {status, headers, bytes(text)};
}

SchemeResponse immediate(const SchemeRequest& request) {
  auto outcome = handle_scheme_request(request);
  EXPECT_TRUE(std::holds_alternative<SchemeResponse>(outcome)) << "request parsed into a call";
  return std::holds_alternative<SchemeResponse>(outcome) ? std::get<SchemeResponse>(outcome) : SchemeResponse{};
}

CommandCall parsed(const SchemeRequest& request) {
  auto outcome = handle_scheme_request(request);
  if (auto* response = std::get_if<SchemeResponse>(&outcome)) {
    ADD_FAILURE() << "answered at once: " << std::string(response->body.begin(), response->body.end());
    return {};
  }
  return std::get<CommandCall>(outcome);
}

TEST(SchemeHandler, AnswersOtherMethodsAtOnce) {
  SchemeRequest options = post(headers_with({}));
  options.method = "OPTIONS";
  HeaderList preflight = {{"Access-Control-Allow-Headers", "*"}};
  preflight.insert(preflight.end(), kCors.begin(), kCors.end());
  EXPECT_EQ(immediate(options), (SchemeResponse{200, preflight, {}}));

  for (const char* method : {"GET", "PUT", "post", ""}) {
    SchemeRequest request = post(headers_with({}));
    request.method = method;
    EXPECT_EQ(immediate(request), text_answer(405, "only POST and OPTIONS are allowed")) << method;
  }

  SchemeRequest orphan = post(headers_with({}));
  orphan.webview_exists = false;
  EXPECT_EQ(immediate(orphan), text_answer(500, "failed to acquire webview reference"));
}

struct ParseErrorCase {
  const char* what;
  Headers headers;
  std::string body;
  std::string error;
};

TEST(SchemeHandler, ParseErrorsComeInOrderWithTheirTexts) {
  const ParseErrorCase cases[] = {
      {"unparsable content type wins over everything after it",
       Headers{{"Content-Type", "json"}}, "", "unknown content type"},
      {"content type without subtype", headers_with({{"Content-Type", "application/"}}), "{}", "unknown content type"},
      {"no headers at all: the type defaults, the key is missing first", Headers{}, "", "missing Bridge-Invoke-Key header"},
      {"key with a control byte", headers_with({{"Bridge-Invoke-Key", "ab\x01"}}), "{}",
       "Bridge invoke key header value must be a string"},
      {"key that is not ASCII", headers_with({{"Bridge-Invoke-Key", "cl\xC3\xA9"}}), "{}",
       "Bridge invoke key header value must be a string"},
      {"origin missing, callbacks bad too", headers_with({{"Origin", ""}, {"Bridge-Callback", "x"}}), "{}",
       "missing Origin header"},
      {"origin not text", headers_with({{"Origin", "https://a\x7F"}}), "{}", "Origin header value must be a string"},
      {"opaque origin", headers_with({{"Origin", "null"}}), "{}", "Origin header is not a valid URL"},
      {"origin without scheme", headers_with({{"Origin", "//localhost"}}), "{}", "Origin header is not a valid URL"},
      {"callback missing", headers_with({{"Bridge-Callback", ""}}), "{}", "missing Bridge-Callback header"},
      {"callback not text", headers_with({{"Bridge-Callback", "1\n"}}), "{}", "Bridge callback header value must be a string"},
      {"callback one above u32", headers_with({{"Bridge-Callback", "4294967296"}}), "{}",
       "Bridge callback header value must be a numeric string"},
      {"callback negative", headers_with({{"Bridge-Callback", "-1"}}), "{}",
       "Bridge callback header value must be a numeric string"},
      {"callback with spaces", headers_with({{"Bridge-Callback", " 1"}}), "{}",
       "Bridge callback header value must be a numeric string"},
      {"callback only a plus", headers_with({{"Bridge-Callback", "+"}}), "{}",
       "Bridge callback header value must be a numeric string"},
      {"error missing", headers_with({{"Bridge-Error", ""}}), "{}", "missing Bridge-Error header"},
      {"error not text", headers_with({{"Bridge-Error", "\xFF"}}), "{}", "Bridge error header value must be a string"},
      {"error not numeric", headers_with({{"Bridge-Error", "1.5"}}), "{}", "Bridge error header value must be a numeric string"},
      {"type not implemented", headers_with({{"Content-Type", "text/plain"}}), "hello",
       "content type text/plain is not implemented"},
      {"type named by its essence", headers_with({{"Content-Type", "Text/HTML; charset=utf-8"}}), "x",
       "content type text/html is not implemented"},
      {"body not JSON", headers_with({}), "{\"a\":", ""},  // the parser's message, checked below
  };
  for (const auto& c : cases) {
    auto response = immediate(post(c.headers, c.body));
    EXPECT_EQ(response.status, 500) << c.what;
    std::string body(response.body.begin(), response.body.end());
    if (c.error.empty()) {
      EXPECT_NE(body.find("parse error"), std::string::npos) << c.what << ": " << body;
      EXPECT_FALSE(body.starts_with("[json.exception")) << body;
    } else {
      EXPECT_EQ(response, text_answer(500, c.error)) << c.what << ": got " << body;
    }
  }
}

TEST(SchemeHandler, ReadsAValidCall) {
  auto call = parsed(post(headers_with({{"X-Extra", "1"}}), R"({"path":"https://a.example/"})"));
  EXPECT_EQ(call.command, "plugin:shell|open");
  EXPECT_EQ(call.callback, 11u);
  EXPECT_EQ(call.error, 12u);
  EXPECT_EQ(call.url, "bridge://localhost");
  EXPECT_EQ(call.invoke_key, "key-0123456789abcdef");
  EXPECT_EQ(std::get<Json>(call.body), Json({{"path", "https://a.example/"}}));
  EXPECT_EQ(call.headers.find("x-extra"), "1");
  EXPECT_EQ(call.window_label, "main");
  EXPECT_EQ(call.webview_label, "main-view");
}

TEST(SchemeHandler, ReadsIdsAndBodiesByTheirRules) {
  auto plus = parsed(post(headers_with({{"Bridge-Callback", "+17"}, {"Bridge-Error", "4294967295"}})));
  EXPECT_EQ(plus.callback, 17u);
  EXPECT_EQ(plus.error, 4294967295u);
  EXPECT_EQ(parsed(post(headers_with({{"Bridge-Callback", "007"}}))).callback, 7u);

  EXPECT_EQ(std::get<Json>(parsed(post(headers_with({}), "")).body), Json::object());
  EXPECT_EQ(std::get<Json>(parsed(post(headers_with({}), "null")).body), Json(nullptr));
  EXPECT_EQ(std::get<Json>(parsed(post(headers_with({{"Content-Type", "application/json; charset=utf-8"}}), "[1]")).body),
            Json::array({1}));

  const std::string raw("\x00\xFF{", 3);
  auto octets = parsed(post(headers_with({{"Content-Type", "application/octet-stream"}}), raw));
  EXPECT_EQ(std::get<Bytes>(octets.body), bytes(raw));
  // Without a readable Content-Type the body is taken as raw bytes.
  EXPECT_EQ(std::get<Bytes>(parsed(post(headers_with({{"Content-Type", ""}}), "{}")).body), bytes("{}"));
  EXPECT_EQ(std::get<Bytes>(parsed(post(headers_with({{"Content-Type", "application/json\x80"}}), "x")).body), bytes("x"));
}

TEST(SchemeHandler, DecodesTheCommandName) {
  const std::pair<const char*, const char*> cases[] = {
      {"ipc://localhost/plugin%3Aevent%7Clisten", "plugin:event|listen"},
      {"ipc://localhost/plugin:app|version", "plugin:app|version"},
      {"ipc://localhost/a%2Fb?query#fragment", "a/b"},
      {"ipc://localhost/100%25%zz%4", "100%%zz%4"},
      {"ipc://localhost/bad%FFbyte", "bad\xEF\xBF\xBD" "byte"},
      {"ipc://localhost/%E2%82", "\xEF\xBF\xBD"},
      {"ipc://localhost/", ""},
      {"ipc://localhost", ""},
  };
  for (const auto& [url, command] : cases) EXPECT_EQ(parsed(post(headers_with({}), "{}", url)).command, command) << url;
}

TEST(SchemeHandler, TurnsAnswersIntoResponses) {
  auto with_cors = [](HeaderList headers) {
    headers.insert(headers.end(), kCors.begin(), kCors.end());
    return headers;
  };
  EXPECT_EQ(scheme_answer(JsonAnswer{R"({"a":1})"}),
            (SchemeResponse{200, with_cors({{"Content-Type", "application/json"}, {"Bridge-Response", "ok"}}),
                            bytes(R"({"a":1})")}));
  EXPECT_EQ(scheme_answer(BytesAnswer{bytes(std::string("\0\1", 2))}),
            (SchemeResponse{200, with_cors({{"Content-Type", "application/octet-stream"}, {"Bridge-Response", "ok"}}),
                            bytes(std::string("\0\1", 2))}));
  EXPECT_EQ(scheme_answer(error_text("Command plugin:shell|open not allowed by ACL")),
            (SchemeResponse{200, with_cors({{"Content-Type", "application/json"}, {"Bridge-Response", "error"}}),
                            bytes(R"("Command plugin:shell|open not allowed by ACL")")}));
  EXPECT_EQ(scheme_answer(ErrorAnswer{Json{{"code", 3}}}).body, bytes(R"({"code":3})"));

  // The page would fail to parse it and send the call again by the message handler.
  auto broken = scheme_answer(JsonAnswer{"{oops"});
  EXPECT_EQ(broken.headers[1], (std::pair<std::string, std::string>{"Bridge-Response", "error"}));
  EXPECT_EQ(broken.body, bytes(R"("command answer is not valid JSON")"));
}

TEST(SchemeHandler, RefusesJsonNestedTooDeeply) {
  std::string deep(100000, '[');
  auto response = immediate(post(headers_with({}), deep));
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(std::string(response.body.begin(), response.body.end()), "JSON value nested deeper than 512 levels");
  std::string fine = std::string(512, '[') + std::string(512, ']');
  EXPECT_TRUE(std::get<Json>(parsed(post(headers_with({}), fine)).body).is_array());
}

}  // namespace
}  // namespace morvane::bridge

namespace morvane::bridge {
namespace {

// Before a body is read, a request is judged by its method and invoke key alone.
TEST(SchemeHandler, ScreensRequestsByMethodAndKeyBeforeTheBodyIsRead) {
  const std::string key = "key-0123456789abcdef";
  struct Case {
    const char* name;
    SchemeRequest request;
    const char* outcome;  // "answered <status>", "dropped" or "read"
  };
  auto with_method = [](SchemeRequest request, const char* method) {
    request.method = method;
    return request;
  };
  const Case cases[] = {
      {"POST with this run's key", post(headers_with({})), "read"},
      {"POST with this run's key under a lower-case name",
       post(headers_with({{"Bridge-Invoke-Key", ""}, {"bridge-invoke-key", key}})), "read"},
      {"POST with another key", post(headers_with({{"Bridge-Invoke-Key", "key-0123456789abcdeF"}})), "dropped"},
      {"POST with the key and one more character", post(headers_with({{"Bridge-Invoke-Key", key + "x"}})), "dropped"},
      {"POST without a key", post(headers_with({{"Bridge-Invoke-Key", ""}})), "dropped"},
      {"POST without a key and with an unreadable content type",
       post(headers_with({{"Bridge-Invoke-Key", ""}, {"Content-Type", "json"}})), "dropped"},
      {"OPTIONS without a key", with_method(post(headers_with({{"Bridge-Invoke-Key", ""}})), "OPTIONS"),
       "answered 200"},
      {"GET with the key", with_method(post(headers_with({})), "GET"), "answered 405"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> keys_seen;
    auto screening = screen_scheme_request(
        c.request,
        [&](std::string_view given) {
          keys_seen.emplace_back(given);
          return given == key;
        },
        [](const CommandCall&) { return std::optional<CommandAnswer>(); });
    std::string outcome = std::holds_alternative<ReadAndParse>(screening) ? "read"
                          : std::holds_alternative<ScreenedOut>(screening)
                              ? "dropped"
                              : "answered " + std::to_string(std::get<SchemeResponse>(screening).status);
    EXPECT_EQ(outcome, c.outcome);
    if (c.request.method == "POST") {
      EXPECT_EQ(keys_seen.size(), 1u) << "the key is compared exactly once";
    }
  }
}

// With the authorizer's judgement, a call that may not run is answered from its head: the body,
// however malformed, is never read, and the answer is the refusal the worker would have sent.
TEST(SchemeHandler, AnswersARefusedCallFromItsHeadAlone) {
  const auto key_ok = [](std::string_view given) { return given == "key-0123456789abcdef"; };
  std::vector<std::string> judged;
  const auto only_open_runs = [&](const CommandCall& call) -> std::optional<CommandAnswer> {
    judged.push_back(call.command + " from " + call.url);
    if (call.command == "plugin:shell|open") return std::nullopt;
    return error_text("Command " + call.command + " not allowed by ACL");
  };
  struct Case {
    const char* name;
    SchemeRequest request;
    std::optional<SchemeResponse> answer;  // none: the body is read
    const char* judged;                    // what the authorizer was asked, if anything
  };
  SchemeRequest orphan = post(headers_with({}), "{", "ipc://localhost/plugin%3Aapp%7Cversion");
  orphan.webview_exists = false;
  const Case cases[] = {
      {"refused, with a body that is not JSON", post(headers_with({}), "{", "ipc://localhost/plugin%3Aapp%7Cversion"),
       scheme_answer(error_text("Command plugin:app|version not allowed by ACL")),
       "plugin:app|version from bridge://localhost"},
      {"allowed", post(headers_with({}), "{", "ipc://localhost/plugin%3Ashell%7Copen"), std::nullopt,
       "plugin:shell|open from bridge://localhost"},
      {"a malformed head is answered before anyone is asked",
       post(headers_with({{"Bridge-Error", "x"}}), "{}", "ipc://localhost/plugin%3Aapp%7Cversion"),
       text_answer(500, "Bridge error header value must be a numeric string"), ""},
      {"a type that is not implemented, likewise", post(headers_with({{"Content-Type", "text/plain"}}), "hi"),
       text_answer(500, "content type text/plain is not implemented"), ""},
      {"the web view is gone", orphan, text_answer(500, "failed to acquire webview reference"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    judged.clear();
    auto screening = screen_scheme_request(c.request, key_ok, only_open_runs);
    if (c.answer) {
      ASSERT_TRUE(std::holds_alternative<SchemeResponse>(screening));
      EXPECT_EQ(std::get<SchemeResponse>(screening), *c.answer);
    } else {
      EXPECT_TRUE(std::holds_alternative<ReadAndParse>(screening));
    }
    EXPECT_EQ(judged, *c.judged ? std::vector<std::string>{c.judged} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace morvane::bridge
