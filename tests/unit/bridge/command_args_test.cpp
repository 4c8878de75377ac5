#include "bridge/command_args.hpp"

#include <gtest/gtest.h>

namespace morvane::bridge {
namespace {

CommandCall call_with(CommandBody body) {
  CommandCall call;
  call.command = "open";
  call.body = std::move(body);
  return call;
}

TEST(CommandArgs, DecodesPresentArguments) {
  auto call = call_with(Json{{"path", "https://a.example/"}, {"with", nullptr}, {"count", 3}});
  EXPECT_EQ(required_argument<std::string>(call, "path"), "https://a.example/");
  EXPECT_EQ(required_argument<int>(call, "count"), 3);
  using OptionalText = std::expected<std::optional<std::string>, std::string>;
  EXPECT_EQ(optional_argument<std::string>(call, "with"), OptionalText(std::nullopt));
  EXPECT_EQ(optional_argument<std::string>(call, "absent"), OptionalText(std::nullopt));
  EXPECT_EQ(optional_argument<std::string>(call, "path"), OptionalText("https://a.example/"));
}

TEST(CommandArgs, FailsWithTheWrappedTexts) {
  const std::string missing_path = "invalid args `path` for command `open`: command open missing required key path";
  EXPECT_EQ(required_argument<std::string>(call_with(Json::object()), "path"), std::unexpected(missing_path));
  EXPECT_EQ(required_argument<std::string>(call_with(Json::array({"path"})), "path"), std::unexpected(missing_path));
  EXPECT_EQ(required_argument<std::string>(call_with(Json(nullptr)), "path"), std::unexpected(missing_path));

  const std::string bytes_payload =
      "invalid args `path` for command `open`: command open expected a value for key path but the IPC call used a bytes payload";
  EXPECT_EQ(required_argument<std::string>(call_with(Bytes{1, 2}), "path"), std::unexpected(bytes_payload));
  EXPECT_EQ(optional_argument<std::string>(call_with(Bytes{}), "path"), std::unexpected(bytes_payload));

  EXPECT_EQ(required_argument<std::string>(call_with(Json{{"", 1}}), ""),
            std::unexpected(std::string(
                "invalid args `` for command `open`: command open has an argument with no name with a non-optional value")));

  EXPECT_EQ(required_argument<std::string>(call_with(Json{{"path", 5}}), "path"),
            std::unexpected(std::string("invalid args `path` for command `open`: type must be string, but is number")));
  EXPECT_EQ(optional_argument<std::string>(call_with(Json{{"with", true}}), "with"),
            std::unexpected(std::string("invalid args `with` for command `open`: type must be string, but is boolean")));
  EXPECT_EQ(required_argument<std::string>(call_with(Json{{"path", nullptr}}), "path"),
            std::unexpected(std::string("invalid args `path` for command `open`: type must be string, but is null")));
}

}  // namespace
}  // namespace morvane::bridge
