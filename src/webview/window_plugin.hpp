#pragma once
// The "window" plug-in: the drag-region script and the zoom toggle it sends on a double click.

#include <memory>

#include "bridge/plugin.hpp"
#include "webview/window_control.hpp"

namespace morvane::webview {

class WindowPlugin final : public bridge::Plugin {
 public:
  explicit WindowPlugin(std::shared_ptr<WindowControl> control);

  std::string_view name() const override { return "window"; }
  std::string_view page_script() const override;
  bool handle(bridge::PluginInvocation& invocation) override;

 private:
  std::shared_ptr<WindowControl> control_;
};

}  // namespace morvane::webview
