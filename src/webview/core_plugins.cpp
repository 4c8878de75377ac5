/*
 * Builds the core plug-ins in a fixed order. Path and webview get page scripts, event gets the
 * shared bus and window gets the window control. The remaining four are PlainPlugins with only a
 * name.
 */
#include "webview/core_plugins.hpp"

#include "webview/event_plugin.hpp"
#include "webview/plain_plugin.hpp"
#include "webview/window_plugin.hpp"

namespace morvane::webview::scripts {
extern const std::string_view path;
extern const std::string_view print;
}  // namespace morvane::webview::scripts

namespace morvane::webview {

std::vector<std::shared_ptr<bridge::Plugin>> core_plugins(
    std::shared_ptr<EventBus> bus, std::shared_ptr<WindowControl> window_control) {
  // bus and window_control are taken by value and moved into their plug-ins, so the returned list
  // holds the shared ownership.
  return {
      std::make_shared<PlainPlugin>("path", scripts::path),
      std::make_shared<EventPlugin>(std::move(bus)),
      std::make_shared<WindowPlugin>(std::move(window_control)),
      std::make_shared<PlainPlugin>("webview", scripts::print),
      std::make_shared<PlainPlugin>("app"),
      std::make_shared<PlainPlugin>("resources"),
      std::make_shared<PlainPlugin>("image"),
      std::make_shared<PlainPlugin>("menu"),
  };
}

}  // namespace morvane::webview
