#pragma once
// The eight core plug-ins in their registration order: path, event, window, webview, app,
// resources, image, menu.

#include <memory>
#include <vector>

#include "bridge/plugin.hpp"
#include "webview/event_bus.hpp"
#include "webview/window_control.hpp"

namespace morvane::webview {

std::vector<std::shared_ptr<bridge::Plugin>> core_plugins(
    std::shared_ptr<EventBus> bus, std::shared_ptr<WindowControl> window_control);

}  // namespace morvane::webview
