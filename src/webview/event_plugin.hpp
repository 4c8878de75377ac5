#pragma once
// The "event" plug-in: the page's listen, unlisten, emit and emit_to commands on the event bus.

#include <memory>

#include "bridge/plugin.hpp"
#include "webview/event_bus.hpp"

namespace morvane::webview {

class EventPlugin final : public bridge::Plugin {
 public:
  explicit EventPlugin(std::shared_ptr<EventBus> bus);

  std::string_view name() const override { return "event"; }
  bool handle(bridge::PluginInvocation& invocation) override;

 private:
  bridge::CommandAnswer listen(const bridge::CommandCall& call);
  bridge::CommandAnswer unlisten(const bridge::CommandCall& call);
  bridge::CommandAnswer emit(const bridge::CommandCall& call, bool addressed);

  std::shared_ptr<EventBus> bus_;
};

}  // namespace morvane::webview
