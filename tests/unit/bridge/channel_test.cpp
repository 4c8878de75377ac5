#include "bridge/channel.hpp"
#include "bridge/channel_plugin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvane::bridge {
namespace {

struct ChannelFixture : ::testing::Test {
  std::shared_ptr<ChannelDataStore> store = std::make_shared<ChannelDataStore>();
  std::vector<std::string> evaluated;
  ScriptEvaluator evaluate = [this](std::string script) { evaluated.push_back(std::move(script)); };
  ChannelPlugin plugin{store};

  // Runs the fetch command as the page would, returning the answer.
  std::optional<CommandAnswer> fetch(std::optional<std::string> data_id) {
    std::optional<CommandAnswer> answer;
    bridge::PluginInvocation invocation;
    invocation.call.command = "fetch";
    if (data_id) invocation.call.headers.add("Bridge-Channel-Id", *data_id);
    invocation.respond = [&](CommandAnswer given) { answer = std::move(given); };
    EXPECT_TRUE(plugin.handle(invocation));
    return answer;
  }
};

std::string fetch_script(std::uint32_t callback, std::uint32_t data_id, std::uint32_t index) {
  return "window.__BRIDGE_INTERNALS__.invoke(\"plugin:__BRIDGE_CHANNEL__|fetch\", null, {headers: {\"Bridge-Channel-Id\": \"" +
         std::to_string(data_id) + "\"}}).then((message) => window.__BRIDGE_INTERNALS__.runCallback(" +
         std::to_string(callback) + ", {message, index: " + std::to_string(index) + "})).catch(console.error)";
}

TEST(ChannelId, ParsesTheChannelText) {
  EXPECT_EQ(parse_channel_id("__CHANNEL__:42"), 42u);
  EXPECT_EQ(parse_channel_id("__CHANNEL__:+42"), 42u);
  EXPECT_EQ(parse_channel_id("__CHANNEL__:4294967295"), 4294967295u);
  for (const char* text : {"__CHANNEL__42", "__channel__:1", "", "x__CHANNEL__:1"})
    EXPECT_EQ(parse_channel_id(text), std::unexpected(std::string("invalid channel string"))) << text;
  for (const char* text : {"__CHANNEL__:", "__CHANNEL__:4294967296", "__CHANNEL__:1a", "__CHANNEL__:-1"})
    EXPECT_EQ(parse_channel_id(text), std::unexpected(std::string("invalid channel ID"))) << text;
}

TEST_F(ChannelFixture, JsonUpTo8191BytesGoesInline) {
  auto channel = Channel::from_text("__CHANNEL__:9", store, evaluate);
  ASSERT_TRUE(channel.has_value());
  Json at_limit = std::string(kInlineChannelJsonLimit - 2, 'a');  // two quotes make 8191 bytes
  Json over_limit = std::string(kInlineChannelJsonLimit - 1, 'a');
  channel->send(Json{{"n", 1}});
  channel->send(at_limit);
  channel->send(over_limit);
  channel->send(Json(2));

  ASSERT_EQ(evaluated.size(), 4u);
  EXPECT_EQ(evaluated[0], R"(window.__BRIDGE_INTERNALS__.runCallback(9, {message: {"n":1}, index: 0}))");
  EXPECT_EQ(evaluated[1], "window.__BRIDGE_INTERNALS__.runCallback(9, {message: " + at_limit.dump() + ", index: 1})");
  EXPECT_EQ(evaluated[2], fetch_script(9, 0, 2));
  EXPECT_EQ(evaluated[3], "window.__BRIDGE_INTERNALS__.runCallback(9, {message: 2, index: 3})");

  auto fetched = fetch("0");
  ASSERT_TRUE(fetched && std::holds_alternative<JsonAnswer>(*fetched));
  EXPECT_EQ(std::get<JsonAnswer>(*fetched).json, over_limit.dump());
}

TEST_F(ChannelFixture, RawBelow1024BytesGoesInline) {
  Channel channel(3, store, evaluate);
  channel.send(Bytes{1, 2, 255});
  channel.send(Bytes(kInlineChannelBytesLimit - 1, 7));
  channel.send(Bytes(kInlineChannelBytesLimit, 8));
  ASSERT_EQ(evaluated.size(), 3u);
  EXPECT_EQ(evaluated[0], "window.__BRIDGE_INTERNALS__.runCallback(3, {message: new Uint8Array([1,2,255]).buffer, index: 0})");
  EXPECT_TRUE(evaluated[1].starts_with("window.__BRIDGE_INTERNALS__.runCallback(3, {message: new Uint8Array([7,7,"));
  EXPECT_TRUE(evaluated[1].ends_with(",7]).buffer, index: 1})"));
  EXPECT_EQ(evaluated[2], fetch_script(3, 0, 2));
  auto fetched = fetch("0");
  ASSERT_TRUE(fetched && std::holds_alternative<BytesAnswer>(*fetched));
  EXPECT_EQ(std::get<BytesAnswer>(*fetched).bytes, Bytes(kInlineChannelBytesLimit, 8));
}

TEST_F(ChannelFixture, IndexesCountPerChannelAndDataIdsAcrossChannels) {
  Channel first(1, store, evaluate), second(2, store, evaluate);
  Channel first_copy = first;
  first.send(Bytes(2000, 0));
  second.send(Bytes(2000, 0));
  first_copy.send(Bytes(2000, 0));
  EXPECT_EQ(evaluated, (std::vector<std::string>{fetch_script(1, 0, 0), fetch_script(2, 1, 0), fetch_script(1, 2, 1)}));
}

TEST_F(ChannelFixture, FetchServesEachEntryOnce) {
  Channel channel(1, store, evaluate);
  channel.send(Bytes(5000, 1));
  ASSERT_TRUE(fetch("+0").has_value());
  auto again = fetch("0");
  ASSERT_TRUE(again && std::holds_alternative<ErrorAnswer>(*again));
  EXPECT_EQ(std::get<ErrorAnswer>(*again).value, Json("data not found"));

  for (std::optional<std::string> bad : {std::optional<std::string>(), std::optional<std::string>("x"),
                                         std::optional<std::string>("4294967296"), std::optional<std::string>("")}) {
    auto answer = fetch(bad);
    ASSERT_TRUE(answer && std::holds_alternative<ErrorAnswer>(*answer));
    EXPECT_EQ(std::get<ErrorAnswer>(*answer).value, Json("missing channel id header"));
  }
}

TEST_F(ChannelFixture, PluginServesOnlyFetch) {
  EXPECT_EQ(plugin.name(), "__BRIDGE_CHANNEL__");
  bridge::PluginInvocation other;
  other.call.command = "other";
  other.respond = [](CommandAnswer) { ADD_FAILURE() << "answered a command it does not have"; };
  EXPECT_FALSE(plugin.handle(other));
}

}  // namespace
}  // namespace morvane::bridge
