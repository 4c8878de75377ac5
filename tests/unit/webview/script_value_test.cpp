/*
 * Tests script_value, which writes a JSON value as JavaScript source, and the event scripts built
 * on it. Scalars are written inline as literals, while arrays and objects go through JSON.parse of
 * a string literal. Every '<' and U+2028/U+2029 are escaped, so page text cannot close a script
 * tag or end the line.
 */
#include "webview/script_value.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "webview/event_scripts.hpp"

namespace morvane::webview {
namespace {

using nlohmann::json;

TEST(ScriptValue, WritesPlainValuesInlineAndStructuredOnesThroughJsonParse) {
  const std::pair<json, std::string> cases[] = {
      {nullptr, "null"},
      {true, "true"},
      {-12, "-12"},
      {1.5, "1.5"},
      {"dark", R"("dark")"},
      {"</script><script>alert(1)</script>",
       R"("\u003c/script>\u003cscript>alert(1)\u003c/script>")"},
      {"a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
      {"quote\" back\\ nl\n", R"("quote\" back\\ nl\n")"},
      {json::array({1, "x"}), R"(JSON.parse("[1,\"x\"]"))"},
      {json{{"__proto__", {{"polluted", true}}}},
       R"(JSON.parse("{\"__proto__\":{\"polluted\":true}}"))"},
      {json{{"html", "</script>"}}, R"(JSON.parse("{\"html\":\"\u003c/script>\"}"))"},
      {json{{"sep", "\u2028"}}, R"(JSON.parse("{\"sep\":\"\\u2028\"}"))"},
  };
  for (const auto& [value, script] : cases) {
    SCOPED_TRACE(value.dump());
    EXPECT_EQ(script_value(value), script);
  }
}

TEST(ScriptValue, ReplacesInvalidUtf8InsteadOfFailing) {
  // Invalid UTF-8 bytes become U+FFFD instead of an error, in plain strings and inside structured
  // values alike.
  EXPECT_EQ(script_value(std::string("/tmp/caf\xE9")), R"("/tmp/caf\ufffd")");
  EXPECT_EQ(script_value(json{{"paths", {std::string("/x\xFF")}}}),
            R"(JSON.parse("{\"paths\":[\"/x\\ufffd\"]}"))");
}

TEST(EventScripts, RegistrationAndDispatchScriptsAreExact) {
  // The registration script makes a null-prototype registry on window if absent, and a table per
  // event. It then defines the listener under its id as configurable, so the entry can be deleted.
  // The dispatch script calls the page's dispatcher only when it is a function.
  EXPECT_EQ(
      listener_registration_script("bridge://focus", 3, EventTarget::window("main"), 42),
      "(function () {"
      " var own = Object.prototype.hasOwnProperty;"
      " var name = '__internal_unstable_listeners_object_id__';"
      " if (!own.call(window, name)) Object.defineProperty(window, name, { value: "
      "Object.create(null) });"
      " var registry = window[name];"
      " var event = \"bridge://focus\";"
      " if (!own.call(registry, event)) Object.defineProperty(registry, event, { value: "
      "Object.create(null) });"
      " Object.defineProperty(registry[event], 3, { value: "
      R"(JSON.parse("{\"handlerId\":42,\"target\":{\"kind\":\"Window\",\"label\":\"main\"}}"))"
      ", configurable: true });"
      " })();");
  // The ids are written as a JSON array literal, here [0,2].
  const std::uint32_t ids[] = {0, 2};
  EXPECT_EQ(dispatch_script("bridge://theme-changed", "dark", ids),
            "(function () {"
            " var dispatch = window['__internal_unstable_listeners_function_id__'];"
            " if (typeof dispatch === 'function') dispatch({ event: \"bridge://theme-changed\", "
            "payload: \"dark\" }, [0,2]);"
            " })();");
}

TEST(EventScripts, PageControlledTextNeverLeavesItsString) {
  const std::string hostile = "'); alert(1); ('</script>\u2028\\";
  for (const auto& script :
       {listener_registration_script("e", 0, EventTarget::window(hostile), 1),
        dispatch_script("e", json{{"text", hostile}, {"__proto__", hostile}}, {}),
        dispatch_script("e", hostile, {})}) {
    SCOPED_TRACE(script);
    // Every byte must be ASCII other than 0 and DEL, and no raw '<' may remain.
    EXPECT_TRUE(std::ranges::all_of(script, [](char c) { return c > 0 && c < 0x7f; }));
    EXPECT_EQ(script.find('<'), std::string::npos);
  }
}

}  // namespace
}  // namespace morvane::webview
