#pragma once
// A stream of messages from a command to one page callback, named by the page as
// "__CHANNEL__:<callback id>".

#include "bridge/callback_script.hpp"
#include "bridge/channel_data_store.hpp"
#include "bridge/command_call.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace morvane::bridge {

inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
inline constexpr std::size_t kInlineChannelJsonLimit = 8191;   // bytes of JSON evaluated inline, at most
inline constexpr std::size_t kInlineChannelBytesLimit = 1024;  // raw messages below this go inline

// The page callback id of a channel text; "invalid channel string" or "invalid channel ID".
std::expected<std::uint32_t, std::string> parse_channel_id(std::string_view text);

// Copies share one message counter, so indexes stay in sending order whichever copy sends.
class Channel {
 public:
  Channel(std::uint32_t callback_id, std::shared_ptr<ChannelDataStore> store, ScriptEvaluator evaluate);

  static std::expected<Channel, std::string> from_text(std::string_view text, std::shared_ptr<ChannelDataStore> store,
                                                       ScriptEvaluator evaluate);

  std::uint32_t id() const { return state_->callback_id; }

  void send(const Json& message);
  void send(Bytes message);

 private:
  struct State {
    std::uint32_t callback_id;
    std::shared_ptr<ChannelDataStore> store;
    ScriptEvaluator evaluate;
    std::atomic<std::uint32_t> next_index{0};
  };

  void deliver(std::uint32_t index, std::string_view message_expression);
  void deliver_by_fetch(std::uint32_t index, ChannelDataStore::Entry entry);

  std::shared_ptr<State> state_;
};

}  // namespace morvane::bridge
