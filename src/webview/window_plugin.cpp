/*
 * Serves the drag-region page script and answers a single command, internal_toggle_maximize. It
 * asks the WindowControl to toggle the calling window, then replies null.
 */
#include "webview/window_plugin.hpp"

namespace morvane::webview::scripts {
extern const std::string_view drag_region;
}

namespace morvane::webview {

WindowPlugin::WindowPlugin(std::shared_ptr<WindowControl> control) : control_(std::move(control)) {}

std::string_view WindowPlugin::page_script() const { return scripts::drag_region; }

bool WindowPlugin::handle(bridge::PluginInvocation& invocation) {
  // Any other command gets false and no response.
  if (invocation.call.command != "internal_toggle_maximize") return false;
  control_->toggle_maximize(invocation.call.window_label);
  invocation.respond(bridge::JsonAnswer{"null"});
  return true;
}

}  // namespace morvane::webview
