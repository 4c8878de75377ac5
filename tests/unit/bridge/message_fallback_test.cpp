#include "bridge/message_fallback.hpp"

#include <gtest/gtest.h>

namespace morvane::bridge {
namespace {

std::expected<CommandCall, std::string> parse(std::string_view text) {
  return parse_posted_message({text, "https://chat.example/room", "main", "main"});
}

TEST(MessageFallback, ReadsAPostedCall) {
  auto call = parse(R"({"cmd":"plugin:shell|open","callback":1,"error":4294967295,"payload":{"path":"x"},
                        "options":{"headers":{"Bridge-Channel-Id":"3"},"customProtocolIpcBlocked":true},
                        "__BRIDGE_INVOKE_KEY__":"k"})");
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(call->command, "plugin:shell|open");
  EXPECT_EQ(call->callback, 1u);
  EXPECT_EQ(call->error, 4294967295u);
  EXPECT_EQ(std::get<Json>(call->body), Json({{"path", "x"}}));
  EXPECT_EQ(call->headers.find("bridge-channel-id"), "3");
  EXPECT_EQ(call->invoke_key, "k");
  EXPECT_EQ(call->url, "https://chat.example/room");
  EXPECT_EQ(call->window_label, "main");
  EXPECT_EQ(call->webview_label, "main");
}

TEST(MessageFallback, OptionsAndPayloadMayBeLeftOut) {
  auto call = parse(R"({"cmd":"c","callback":1,"error":2,"__BRIDGE_INVOKE_KEY__":"k","options":null})");
  ASSERT_TRUE(call.has_value()) << call.error();
  EXPECT_EQ(std::get<Json>(call->body), Json::object());
  EXPECT_TRUE(call->headers.entries().empty());
  EXPECT_EQ(std::get<Json>(parse(R"({"cmd":"c","callback":1,"error":2,"__BRIDGE_INVOKE_KEY__":"k","payload":null})")->body),
            Json(nullptr));
}

TEST(MessageFallback, RejectsMalformedMessages) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([1])", "invalid type: expected a JSON object"},
      {R"({"callback":1,"error":2,"__BRIDGE_INVOKE_KEY__":"k"})", "missing field `cmd`"},
      {R"({"cmd":5,"callback":1,"error":2,"__BRIDGE_INVOKE_KEY__":"k"})", "invalid type for field `cmd`: expected a string"},
      {R"({"cmd":"c","error":2,"__BRIDGE_INVOKE_KEY__":"k"})", "missing field `callback`"},
      {R"({"cmd":"c","callback":-1,"error":2,"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid value for field `callback`: expected an unsigned 32-bit integer"},
      {R"({"cmd":"c","callback":1,"error":4294967296,"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid value for field `error`: expected an unsigned 32-bit integer"},
      {R"({"cmd":"c","callback":1.5,"error":2,"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid value for field `callback`: expected an unsigned 32-bit integer"},
      {R"({"cmd":"c","callback":1,"error":2,"options":[],"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid type for field `options`: expected an object"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":"x"},"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid type for field `options.headers`: expected an object"},
      {R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"A":1}},"__BRIDGE_INVOKE_KEY__":"k"})",
       "invalid type for header `A`: expected a string"},
      {R"({"cmd":"c","callback":1,"error":2})", "missing field `__BRIDGE_INVOKE_KEY__`"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(parse(text), std::unexpected(std::string(error))) << text;

  auto not_json = parse("{\"cmd\":");
  ASSERT_FALSE(not_json.has_value());
  EXPECT_TRUE(not_json.error().starts_with("parse error")) << not_json.error();
}

TEST(MessageFallback, ShowsParseErrorsOnTheConsole) {
  EXPECT_EQ(console_error_script("missing field `cmd`"), R"(console.error("missing field `cmd`"))");
  EXPECT_EQ(console_error_script("a \"b\"\n</script>\xFF"), "console.error(\"a \\\"b\\\"\\n</script>\xEF\xBF\xBD\")");
}

}  // namespace
}  // namespace morvane::bridge

namespace morvane::bridge {
namespace {

// The key is read from the text's opening alone, as the page's transport writes it.
TEST(MessageFallback, ReadsTheInvokeKeyFromTheOpeningOnly) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {R"({"__BRIDGE_INVOKE_KEY__":"Kx/3]!k0=a","cmd":"c"})", "Kx/3]!k0=a"},
      {R"({"__BRIDGE_INVOKE_KEY__":"","cmd":"c"})", ""},
      {R"({"cmd":"c","__BRIDGE_INVOKE_KEY__":"Kx/3]!k0=a"})", std::nullopt},
      {R"( {"__BRIDGE_INVOKE_KEY__":"Kx/3]!k0=a"})", std::nullopt},
      {R"({"__BRIDGE_INVOKE_KEY__": "Kx/3]!k0=a"})", std::nullopt},
      {R"({"__BRIDGE_INVOKE_KEY__":"Kx/3]!k0=a)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, key] : cases) EXPECT_EQ(posted_invoke_key(text), key) << text;
  // A NUL inside the text is part of what is compared, not an end.
  const std::string with_nul("{\"__BRIDGE_INVOKE_KEY__\":\"Kx\0/3\",\"cmd\":\"c\"}", 38);
  EXPECT_EQ(posted_invoke_key(with_nul), std::string_view("Kx\0/3", 5));
}

}  // namespace
}  // namespace morvane::bridge
