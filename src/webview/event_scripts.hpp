#pragma once
// The scripts through which the native event system reaches into a page's listener registry
// (`__internal_unstable_listeners_object_id__`) and its dispatch function
// (`__internal_unstable_listeners_function_id__`), both shared with the bridge's core script.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "webview/event_target.hpp"

namespace morvane::webview {

// Stores {target, handlerId} under the event id in the page registry, creating the registry and
// the event's member where missing. `event` must be a checked event name.
std::string listener_registration_script(std::string_view event, std::uint32_t event_id,
                                         const EventTarget& target, std::uint32_t handler);

// Calls the page's dispatch function, if there is one, with {event, payload} and the listener ids.
std::string dispatch_script(std::string_view event, const nlohmann::json& payload,
                            std::span<const std::uint32_t> event_ids);

}  // namespace morvane::webview
