#include "bridge/callback_script.hpp"

#include "bridge/json_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvane::bridge {
namespace {

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads a single-quoted script string literal the way a script engine does, for the escapes a
// literal may use; none on anything a script parser would reject (raw line breaks, a lone quote).
std::optional<std::string> read_single_quoted(std::string_view literal) {
  if (literal.size() < 2 || literal.front() != '\'' || literal.back() != '\'') return std::nullopt;
  literal = literal.substr(1, literal.size() - 2);
  std::string out;
  auto hex = [&](std::size_t at, std::size_t digits) -> std::optional<std::uint32_t> {
    if (at + digits > literal.size()) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(std::string(literal.substr(at, digits)), nullptr, 16));
  };
  for (std::size_t i = 0; i < literal.size(); ++i) {
    char c = literal[i];
    if (c == '\'' || c == '\n' || c == '\r') return std::nullopt;
    if (literal.substr(i, 3) == "\xE2\x80\xA8" || literal.substr(i, 3) == "\xE2\x80\xA9") return std::nullopt;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i == literal.size()) return std::nullopt;
    switch (literal[i]) {
      case '\\': out.push_back('\\'); break;
      case '\'': out.push_back('\''); break;
      case 'n': out.push_back('\n'); break;
      case 'r': out.push_back('\r'); break;
      case 't': out.push_back('\t'); break;
      case 'x': {
        auto code = hex(i + 1, 2);
        if (!code) return std::nullopt;
        append_utf8(out, *code);
        i += 2;
        break;
      }
      case 'u': {
        auto code = hex(i + 1, 4);
        if (!code) return std::nullopt;
        append_utf8(out, *code);
        i += 4;
        break;
      }
      default: return std::nullopt;
    }
  }
  return out;
}

TEST(CallbackScript, SingleQuotedStringsReadBackExactly) {
  const Json values[] = {
      "it's a \"quote\" and a back\\slash",
      "line\nbreak\r\n and tab\t",
      "separators \xE2\x80\xA8 and \xE2\x80\xA9 inside",
      "</script><script>alert(1)</script>",
      std::string("nul \0 byte", 10),
      "pair \xF0\x9F\x98\x80 of surrogates",
      Json{{"nested", {1, "'", nullptr, true, 2.5}}, {"\\", "\x7F"}},
  };
  for (const Json& value : values) {
    for (std::string json : {to_json_text(value), value.dump(2)}) {  // compact and with line breaks
      auto literal = single_quoted_script_string(json);
      auto back = read_single_quoted(literal);
      ASSERT_TRUE(back.has_value()) << literal;
      EXPECT_EQ(*back, json);
      EXPECT_EQ(Json::parse(*back), value);
      EXPECT_EQ(literal.find("</script"), std::string::npos);
    }
  }
}

TEST(CallbackScript, LoneSurrogateEscapesPassThrough) {
  // Valid JSON text, though no UTF-8 string can hold such a character.
  std::string json = R"({"lone":"\ud800 and \uDFFF","pair":"\ud83d\ude00"})";
  EXPECT_EQ(read_single_quoted(single_quoted_script_string(json)), json);
  EXPECT_EQ(answer_script(1, 2, JsonAnswer{json}), "window.__BRIDGE_INTERNALS__.runCallback(1, JSON.parse(" +
                                                        single_quoted_script_string(json) + "))");
  EXPECT_EQ(answer_script(1, 2, JsonAnswer{R"(["\ud800)"}),
            R"(window.__BRIDGE_INTERNALS__.runCallback(2, "command answer is not valid JSON"))");
}

TEST(CallbackScript, ParsesLongObjectsAndArraysWithJsonParse) {
  std::string filler(kInlineJsonLimit - 8, 'x');
  std::string at_limit = R"({"a":")" + filler + R"("})";
  ASSERT_EQ(at_limit.size(), kInlineJsonLimit);
  EXPECT_EQ(script_value_of_json(at_limit), at_limit);

  std::string over = R"({"a":")" + filler + R"(x"})";
  EXPECT_EQ(script_value_of_json(over), "JSON.parse(" + single_quoted_script_string(over) + ")");
  std::string long_array = "[\"" + filler + "xyzwv\"]";
  ASSERT_EQ(long_array.size(), kInlineJsonLimit + 1);
  EXPECT_TRUE(script_value_of_json(long_array).starts_with("JSON.parse('["));
  std::string long_string = "\"" + std::string(kInlineJsonLimit, 'x') + "\"";
  EXPECT_EQ(script_value_of_json(long_string), long_string);  // only objects and arrays
}

TEST(CallbackScript, NeverInlinesAPrototypeKey) {
  // As script, {"__proto__": {...}} would set the prototype instead of making a member.
  EXPECT_EQ(script_value_of_json(R"({"__proto__":{"x":1}})"), R"(JSON.parse('{"__proto__":{"x":1}}'))");
  EXPECT_EQ(script_value_of_json(R"({"\u005f_proto__":{}})"), R"(JSON.parse('{"\\u005f_proto__":{}}'))");
  EXPECT_EQ(script_value_of_json(R"({"proto":1})"), R"({"proto":1})");
}

TEST(CallbackScript, FormatsEachAnswerKind) {
  EXPECT_EQ(answer_script(1, 2, JsonAnswer{R"({"ok":true})"}), R"(window.__BRIDGE_INTERNALS__.runCallback(1, {"ok":true}))");
  EXPECT_EQ(answer_script(1, 2, JsonAnswer{"null"}), "window.__BRIDGE_INTERNALS__.runCallback(1, null)");
  EXPECT_EQ(answer_script(1, 2, BytesAnswer{{0, 7, 255}}), "window.__BRIDGE_INTERNALS__.runCallback(1, [0,7,255])");
  EXPECT_EQ(answer_script(1, 2, BytesAnswer{}), "window.__BRIDGE_INTERNALS__.runCallback(1, [])");
  EXPECT_EQ(answer_script(4294967295u, 2, error_text("Command x not allowed by ACL")),
            R"(window.__BRIDGE_INTERNALS__.runCallback(2, "Command x not allowed by ACL"))");
  EXPECT_EQ(answer_script(1, 2, JsonAnswer{"alert(1)"}),
            R"(window.__BRIDGE_INTERNALS__.runCallback(2, "command answer is not valid JSON"))");

  Bytes many(4000, 200);
  EXPECT_TRUE(answer_script(1, 2, BytesAnswer{many}).starts_with("window.__BRIDGE_INTERNALS__.runCallback(1, JSON.parse('[200,"));
}

TEST(CallbackScript, EvaluationResponderEvaluatesTheAnswer) {
  std::vector<std::string> evaluated;
  Responder respond = evaluation_responder(5, 6, [&](std::string script) { evaluated.push_back(std::move(script)); });
  respond(error_text("data not found"));
  EXPECT_EQ(evaluated, std::vector<std::string>{R"(window.__BRIDGE_INTERNALS__.runCallback(6, "data not found"))"});
}

}  // namespace
}  // namespace morvane::bridge
