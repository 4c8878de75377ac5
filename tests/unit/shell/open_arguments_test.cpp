#include "shell/open_arguments.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

using bridge::Json;

std::expected<OpenArguments, std::string> decode(bridge::CommandBody body) {
  bridge::CommandCall call;
  call.command = "open";
  call.body = std::move(body);
  return decode_open_arguments(call);
}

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

}  // namespace
}  // namespace morvane::shell
