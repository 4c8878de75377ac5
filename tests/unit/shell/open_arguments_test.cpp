#include "shell/open_arguments.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

using bridge::Json;

std::expected<OpenArguments, std::string> decode(bridge::CommandBody body, bool remote_caller = false) {
  bridge::CommandCall call;
  call.command = "open";
  call.body = std::move(body);
  return decode_open_arguments(call, OpenPattern::standard(), remote_caller);
}

const std::string default_refusal =
    R"(Scoped command argument at position 0 was found, but failed regex validation ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

TEST(OpenArguments, Decodes) {
  const auto plain = decode(Json{{"path", "https://a.b"}});
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->path, "https://a.b");
  EXPECT_EQ(plain->application, std::nullopt);

  const auto null_with = decode(Json{{"path", "x"}, {"with", nullptr}});
  ASSERT_TRUE(null_with.has_value());
  EXPECT_EQ(null_with->application, std::nullopt);

  const auto named = decode(Json{{"path", "x"}, {"with", "Google Chrome"}});
  ASSERT_TRUE(named.has_value());
  EXPECT_EQ(named->application, "Google Chrome");
}

TEST(OpenArguments, FailuresCarryTheBridgeTexts) {
  const std::vector<std::pair<bridge::CommandBody, std::string>> cases{
      {Json::object(), "invalid args `path` for command `open`: command open missing required key path"},
      {Json::array(), "invalid args `path` for command `open`: command open missing required key path"},
      {Json{{"path", nullptr}},
       "invalid args `path` for command `open`: type must be string, but is null"},
      {Json{{"path", 5}},
       "invalid args `path` for command `open`: type must be string, but is number"},
      {bridge::Bytes{1, 2},
       "invalid args `path` for command `open`: command open expected a value for key path but the IPC call used a "
       "bytes payload"},
      {Json{{"path", "x"}, {"with", true}},
       "invalid args `with` for command `open`: type must be string, but is boolean"},
      {Json{{"path", "x"}, {"with", "Netscape Navigator"}},
       "invalid args `with` for command `open`: unknown program Netscape Navigator"},
      {Json{{"path", 1}, {"with", "nope"}},  // path is decoded first
       "invalid args `path` for command `open`: type must be string, but is number"},
  };
  for (const auto& [body, text] : cases) {
    const auto decoded = decode(body);
    ASSERT_FALSE(decoded.has_value()) << text;
    EXPECT_EQ(decoded.error(), text);
  }
}

// A C string ends at the first NUL, so a value holding one would not run as it was checked.
TEST(OpenArguments, NulInEitherValueGetsThePatternRefusal) {
  const std::vector<std::pair<std::string, Json>> cases{
      {"NUL inside the address", Json{{"path", std::string("https://a\0b", 11)}}},
      {"NUL at the end of the address", Json{{"path", std::string("https://ab\0", 11)}}},
      {"NUL in a known program name", Json{{"path", "https://a.b"}, {"with", std::string("firefox\0", 8)}}},
      {"NUL in an unknown program name", Json{{"path", "https://a.b"}, {"with", std::string("\0lynx", 5)}}},
  };
  for (const auto& [name, body] : cases) {
    const auto decoded = decode(body);
    ASSERT_FALSE(decoded.has_value()) << name;
    EXPECT_EQ(decoded.error(), default_refusal) << name;
  }
}

TEST(OpenArguments, RemoteCallersCannotChooseTheProgram) {
  const std::string refusal = "invalid args `with` for command `open`: a remote page cannot choose the program";
  EXPECT_EQ(decode(Json{{"path", "x"}, {"with", "firefox"}}, true).error(), refusal);
  EXPECT_EQ(decode(Json{{"path", "x"}, {"with", "nope"}}, true).error(), refusal);
  const auto without = decode(Json{{"path", "https://a.b"}, {"with", nullptr}}, true);
  ASSERT_TRUE(without.has_value());
  EXPECT_EQ(without->path, "https://a.b");
  EXPECT_EQ(without->application, std::nullopt);
}

}  // namespace
}  // namespace morvane::shell
