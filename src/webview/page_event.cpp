/*
 * Builds the PageEvent for each window and web view notice. Each takes its name from event_names
 * and packs its values into a JSON object; events with nothing to report carry a null payload.
 */
#include "webview/page_event.hpp"

namespace morvane::webview {

using nlohmann::json;

namespace {

PageEvent named(std::string_view name, json payload = nullptr) {
  return PageEvent{std::string(name), std::move(payload)};
}

json position_of(const DragNotice& notice) {
  return {{"x", notice.position.x}, {"y", notice.position.y}};
}

}  // namespace

PageEvent resize_event(std::uint32_t width, std::uint32_t height) {
  return named(event_names::resize, {{"width", width}, {"height", height}});
}

PageEvent move_event(std::int32_t x, std::int32_t y) {
  return named(event_names::move, {{"x", x}, {"y", y}});
}

PageEvent close_requested_event() { return named(event_names::close_requested); }
PageEvent destroyed_event() { return named(event_names::destroyed); }
PageEvent focus_event() { return named(event_names::focus); }
PageEvent blur_event() { return named(event_names::blur); }

PageEvent scale_change_event(double scale_factor, std::uint32_t width, std::uint32_t height) {
  // Example: scale 2 at 1600x1200 gives {"scaleFactor":2,"size":{"width":1600,"height":1200}}.
  return named(event_names::scale_change,
               {{"scaleFactor", scale_factor}, {"size", {{"width", width}, {"height", height}}}});
}

PageEvent theme_changed_event(Theme theme) {
  // The payload is the bare string "dark" or "light", not an object.
  return named(event_names::theme_changed, theme == Theme::Dark ? "dark" : "light");
}

PageEvent drag_event(const DragNotice& notice) {
  // Enter and Drop carry the paths and the position, Over only the position. Leave, and any kind
  // not listed, falls through to a drag-leave event with a null payload.
  switch (notice.kind) {
    case DragKind::Enter:
      return named(event_names::drag_enter,
                   {{"paths", notice.paths}, {"position", position_of(notice)}});
    case DragKind::Over:
      return named(event_names::drag_over, {{"position", position_of(notice)}});
    case DragKind::Drop:
      return named(event_names::drag_drop,
                   {{"paths", notice.paths}, {"position", position_of(notice)}});
    case DragKind::Leave:
      break;
  }
  return named(event_names::drag_leave);
}

}  // namespace morvane::webview
