#pragma once
// A page event: a named notification with a JSON payload, and builders for the events the window
// and the web view raise. Sizes and positions in window events are physical pixels.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "webview/drag_notice.hpp"

namespace morvane::webview {

struct PageEvent {
  std::string name;
  nlohmann::json payload;  // null when the event carries nothing

  bool operator==(const PageEvent&) const = default;
};

namespace event_names {
inline constexpr std::string_view resize = "bridge://resize";
inline constexpr std::string_view move = "bridge://move";
inline constexpr std::string_view close_requested = "bridge://close-requested";
inline constexpr std::string_view destroyed = "bridge://destroyed";
inline constexpr std::string_view focus = "bridge://focus";
inline constexpr std::string_view blur = "bridge://blur";
inline constexpr std::string_view scale_change = "bridge://scale-change";
inline constexpr std::string_view drag_enter = "bridge://drag-enter";
inline constexpr std::string_view drag_over = "bridge://drag-over";
inline constexpr std::string_view drag_drop = "bridge://drag-drop";
inline constexpr std::string_view drag_leave = "bridge://drag-leave";
inline constexpr std::string_view theme_changed = "bridge://theme-changed";
}  // namespace event_names

enum class Theme { Light, Dark };

PageEvent resize_event(std::uint32_t width, std::uint32_t height);
PageEvent move_event(std::int32_t x, std::int32_t y);
PageEvent close_requested_event();
PageEvent destroyed_event();
PageEvent focus_event();
PageEvent blur_event();
PageEvent scale_change_event(double scale_factor, std::uint32_t width, std::uint32_t height);
PageEvent theme_changed_event(Theme theme);
PageEvent drag_event(const DragNotice& notice);

}  // namespace morvane::webview
