#include "webview/page_event.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {
namespace {

using nlohmann::json;

// label only names the case in traces; name and payload are what the built event must carry.
struct EventCase {
  const char* label;
  PageEvent event;
  const char* name;
  json payload;
};

TEST(PageEvent, BuildersGiveTheNamesAndPayloadsPagesExpect) {
  // Negative move coordinates pass through unchanged, and the theme is sent as a lowercase string.
  // Drag payloads depend on the kind: enter and drop carry paths and position, and over carries
  // only the position even when paths are given. Leave carries null, and an enter without files
  // still has an empty paths array.
  const EventCase cases[] = {
      {"resize", resize_event(1600, 1200), "bridge://resize", {{"width", 1600}, {"height", 1200}}},
      {"move to negative", move_event(-20, 35), "bridge://move", {{"x", -20}, {"y", 35}}},
      {"close requested", close_requested_event(), "bridge://close-requested", nullptr},
      {"destroyed", destroyed_event(), "bridge://destroyed", nullptr},
      {"focus", focus_event(), "bridge://focus", nullptr},
      {"blur", blur_event(), "bridge://blur", nullptr},
      {"scale change",
       scale_change_event(1.5, 1200, 900),
       "bridge://scale-change",
       {{"scaleFactor", 1.5}, {"size", {{"width", 1200}, {"height", 900}}}}},
      {"light theme", theme_changed_event(Theme::Light), "bridge://theme-changed", "light"},
      {"dark theme", theme_changed_event(Theme::Dark), "bridge://theme-changed", "dark"},
      {"drag enter with files",
       drag_event({DragKind::Enter, {"/home/a/b.txt", "/tmp/c d.png"}, {10, 20}}),
       "bridge://drag-enter",
       {{"paths", {"/home/a/b.txt", "/tmp/c d.png"}}, {"position", {{"x", 10}, {"y", 20}}}}},
      {"drag enter without files",
       drag_event({DragKind::Enter, {}, {0, 0}}),
       "bridge://drag-enter",
       {{"paths", json::array()}, {"position", {{"x", 0}, {"y", 0}}}}},
      {"drag over has only the position",
       drag_event({DragKind::Over, {"/ignored"}, {5, 6}}),
       "bridge://drag-over",
       {{"position", {{"x", 5}, {"y", 6}}}}},
      {"drop",
       drag_event({DragKind::Drop, {"/x"}, {7, 8}}),
       "bridge://drag-drop",
       {{"paths", {"/x"}}, {"position", {{"x", 7}, {"y", 8}}}}},
      {"leave", drag_event({DragKind::Leave, {"/x"}, {7, 8}}), "bridge://drag-leave", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.event.name, c.name);
    EXPECT_EQ(c.event.payload, c.payload);
  }
}

// Sizes are stored as unsigned JSON numbers, so 4294967295 keeps its value and type. The size
// nested in a scale change is unsigned too.
TEST(PageEvent, WindowSizesAreUnsignedIntegers) {
  const auto payload = resize_event(4294967295u, 0).payload;
  EXPECT_TRUE(payload["width"].is_number_unsigned());
  EXPECT_EQ(payload["width"].get<std::uint64_t>(), 4294967295u);
  EXPECT_TRUE(scale_change_event(2.0, 1, 2).payload["size"]["width"].is_number_unsigned());
}

}  // namespace
}  // namespace morvane::webview
