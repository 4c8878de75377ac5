/*
 * Implements a channel's sending side. Each message takes the next index from the counter that all
 * copies share. Small messages are evaluated inline as a runCallback with {message, index}. Larger
 * ones are kept in the ChannelDataStore, and the page fetches them through the reserved channel
 * plug-in before the same callback runs.
 */
#include "bridge/channel.hpp"

#include "bridge/decimal_u32.hpp"
#include "bridge/json_text.hpp"

namespace morvane::bridge {

std::expected<std::uint32_t, std::string> parse_channel_id(std::string_view text) {
  // "__CHANNEL__:7" gives 7; text without the prefix and text with a bad number get different
  // errors.
  if (!text.starts_with(kChannelPrefix)) return std::unexpected(std::string("invalid channel string"));
  if (auto id = parse_decimal_u32(text.substr(kChannelPrefix.size()))) return *id;
  return std::unexpected(std::string("invalid channel ID"));
}

Channel::Channel(std::uint32_t callback_id, std::shared_ptr<ChannelDataStore> store, ScriptEvaluator evaluate)
    : state_(std::make_shared<State>(callback_id, std::move(store), std::move(evaluate))) {}

std::expected<Channel, std::string> Channel::from_text(std::string_view text, std::shared_ptr<ChannelDataStore> store,
                                                       ScriptEvaluator evaluate) {
  auto id = parse_channel_id(text);
  if (!id) return std::unexpected(id.error());
  return Channel(*id, std::move(store), std::move(evaluate));
}

void Channel::send(const Json& message) {
  // The atomic increment gives concurrent senders distinct indexes; a fetched message reaches the
  // callback only after its fetch completes, possibly after later inline ones, so each message
  // carries its index.
  std::uint32_t index = state_->next_index++;
  std::string json = to_json_text(message);
  // JSON of exactly 8191 bytes still goes inline; 8192 bytes go through the store.
  if (json.size() <= kInlineChannelJsonLimit) return deliver(index, script_value_of_json(json));
  deliver_by_fetch(index, JsonAnswer{std::move(json)});
}

void Channel::send(Bytes message) {
  std::uint32_t index = state_->next_index++;
  // Raw bytes switch at 1024: 1023 bytes go inline as a Uint8Array's buffer, while 1024 are
  // stored.
  if (message.size() >= kInlineChannelBytesLimit) return deliver_by_fetch(index, BytesAnswer{std::move(message)});
  std::string values;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (i > 0) values.push_back(',');
    values.append(std::to_string(message[i]));
  }
  deliver(index, "new Uint8Array([" + values + "]).buffer");
}

void Channel::deliver(std::uint32_t index, std::string_view message_expression) {
  std::string record = "{message: ";
  record.append(message_expression).append(", index: ").append(std::to_string(index)).append("}");
  state_->evaluate(run_callback_script(state_->callback_id, record));
}

// The page fetches the stored message through the bridge, then runs the channel callback with it.
void Channel::deliver_by_fetch(std::uint32_t index, ChannelDataStore::Entry entry) {
  // The data id is written in decimal into the header that the channel plug-in parses back; the
  // fetch command is exempt from the permission table, and a failed fetch is only logged to the
  // page console.
  std::uint32_t data_id = state_->store->store(std::move(entry));
  std::string script =
      "window.__BRIDGE_INTERNALS__.invoke(\"plugin:__BRIDGE_CHANNEL__|fetch\", null, "
      "{headers: {\"Bridge-Channel-Id\": \"" +
      std::to_string(data_id) + "\"}}).then((message) => " +
      run_callback_script(state_->callback_id, "{message, index: " + std::to_string(index) + "}") +
      ").catch(console.error)";
  state_->evaluate(std::move(script));
}

}  // namespace morvane::bridge
