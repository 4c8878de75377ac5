/*
 * Builds two pieces of script text to run in a page: one records a listener in the page's registry
 * object, the other hands an event to the page's dispatch function. Names and records are embedded
 * through script_value, so they reach the page as literal data.
 */
#include "webview/event_scripts.hpp"

#include <vector>

#include "webview/script_value.hpp"

namespace morvane::webview {

std::string listener_registration_script(std::string_view event, std::uint32_t event_id,
                                         const EventTarget& target, std::uint32_t handler) {
  const nlohmann::json record{{"target", target.to_json()}, {"handlerId", handler}};
  // The registry and each event's object have no prototype, so hasOwnProperty is borrowed from
  // Object.prototype. Both are defined non-writable and non-configurable; only the listener
  // entries are configurable, so they alone can be deleted.
  return "(function () {"
         " var own = Object.prototype.hasOwnProperty;"
         " var name = '__internal_unstable_listeners_object_id__';"
         " if (!own.call(window, name)) Object.defineProperty(window, name, { value: "
         "Object.create(null) });"
         " var registry = window[name];"
         " var event = " +
         script_value(std::string(event)) +
         ";"
         " if (!own.call(registry, event)) Object.defineProperty(registry, event, { value: "
         "Object.create(null) });"
         " Object.defineProperty(registry[event], " +
         std::to_string(event_id) + ", { value: " + script_value(record) +
         ", configurable: true });"
         " })();";
}

std::string dispatch_script(std::string_view event, const nlohmann::json& payload,
                            std::span<const std::uint32_t> event_ids) {
  // The ids are plain numbers, so a bare dump needs no escaping.
  const nlohmann::json ids = std::vector<std::uint32_t>(event_ids.begin(), event_ids.end());
  return "(function () {"
         " var dispatch = window['__internal_unstable_listeners_function_id__'];"
         " if (typeof dispatch === 'function') dispatch({ event: " +
         script_value(std::string(event)) + ", payload: " + script_value(payload) + " }, " +
         ids.dump() +
         ");"
         " })();";
}

}  // namespace morvane::webview
