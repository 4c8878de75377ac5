#pragma once
// The reserved plug-in that hands out stored channel messages: "plugin:__BRIDGE_CHANNEL__|fetch",
// with the data id in the "Bridge-Channel-Id" header. It is never authorized.

#include "bridge/channel_data_store.hpp"
#include "bridge/plugin.hpp"

#include <memory>
#include <string_view>

namespace morvane::bridge {

inline constexpr std::string_view kChannelPluginName = "__BRIDGE_CHANNEL__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__BRIDGE_CHANNEL__|fetch";

class ChannelPlugin final : public Plugin {
 public:
  explicit ChannelPlugin(std::shared_ptr<ChannelDataStore> store) : store_(std::move(store)) {}

  std::string_view name() const override { return kChannelPluginName; }
  bool handle(PluginInvocation& invocation) override;

 private:
  std::shared_ptr<ChannelDataStore> store_;
};

}  // namespace morvane::bridge
