/*
 * Tests EventTarget's JSON form and the reaches rule. from_json and to_json must round-trip all
 * six kinds, with label written exactly for the four labelled kinds. from_json gives a specific
 * reason for each malformed input. reaches(address, listener) is checked against a full six-by-six
 * table and against labels that differ only by suffix, case or emptiness.
 */
#include "webview/event_target.hpp"

#include <gtest/gtest.h>

#include <array>
#include <iterator>

namespace morvane::webview {
namespace {

using nlohmann::json;
using Kind = EventTarget::Kind;

TEST(EventTarget, ParsesEveryKindAndWritesItBack) {
  // The empty label on WebviewWindow counts as a present label, not a missing one.
  const std::pair<json, EventTarget> cases[] = {
      {{{"kind", "Any"}}, EventTarget::any()},
      {{{"kind", "App"}}, EventTarget::app()},
      {{{"kind", "AnyLabel"}, {"label", "main"}}, EventTarget::any_label("main")},
      {{{"kind", "Window"}, {"label", "main"}}, EventTarget::window("main")},
      {{{"kind", "Webview"}, {"label", "side"}}, EventTarget::webview("side")},
      {{{"kind", "WebviewWindow"}, {"label", ""}}, EventTarget::webview_window("")},
  };
  for (const auto& [text, target] : cases) {
    SCOPED_TRACE(text.dump());
    const auto parsed = EventTarget::from_json(text);
    ASSERT_TRUE(parsed.has_value()) << parsed.error();
    EXPECT_EQ(*parsed, target);
    EXPECT_EQ(target.to_json(), text);
  }
}

TEST(EventTarget, IgnoresALabelWhereNoneBelongs) {
  // A label on a kind that takes none is dropped, so the result equals the plain app target.
  EXPECT_EQ(EventTarget::from_json({{"kind", "App"}, {"label", "x"}}), EventTarget::app());
}

TEST(EventTarget, RefusesMalformedTargetsWithAClearReason) {
  // Kind names are case-sensitive: any is refused although Any is accepted.
  const std::pair<json, std::string> cases[] = {
      {"Any", "event target must be an object, got string"},
      {nullptr, "event target must be an object, got null"},
      {json::object(), "event target is missing field `kind`"},
      {{{"kind", 3}}, "event target field `kind` must be a string"},
      {{{"kind", "any"}},
       "unknown event target kind `any`, expected one of `Any`, `App`, `AnyLabel`, `Window`, "
       "`Webview`, `WebviewWindow`"},
      {{{"kind", "Window"}}, "event target of kind `Window` is missing field `label`"},
      {{{"kind", "Webview"}, {"label", 1}}, "event target field `label` must be a string"},
  };
  for (const auto& [text, reason] : cases) {
    SCOPED_TRACE(text.dump());
    const auto parsed = EventTarget::from_json(text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), reason);
  }
}

// Rows are emitted addresses and columns are listener targets. Every label is main, so only the
// kinds decide. Any listeners hear everything, while an App address reaches only Any and App
// listeners. AnyLabel listeners hear every labelled address, and a Window address misses Webview
// listeners, as a Webview address misses Window ones.
TEST(EventTarget, AddressReachesListenersByTheDocumentedTable) {
  const EventTarget any = EventTarget::any(), app = EventTarget::app();
  const EventTarget label = EventTarget::any_label("main"), window = EventTarget::window("main");
  const EventTarget webview = EventTarget::webview("main");
  const EventTarget both = EventTarget::webview_window("main");
  const EventTarget listeners[] = {any, app, label, window, webview, both};
  struct Row {
    EventTarget address;
    std::array<bool, 6> reached;  // in the order of `listeners`
  };
  const Row rows[] = {
      {any, {true, true, true, true, true, true}},
      {app, {true, true, false, false, false, false}},
      {label, {true, false, true, true, true, true}},
      {window, {true, false, true, true, false, true}},
      {webview, {true, false, true, false, true, true}},
      {both, {true, false, true, true, true, true}},
  };
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < std::size(listeners); ++i) {
      SCOPED_TRACE(row.address.to_json().dump() + " -> " + listeners[i].to_json().dump());
      EXPECT_EQ(reaches(row.address, listeners[i]), row.reached[i]);
    }
  }
}

// Labels compare byte for byte in both directions: main2, Main and the empty label never match
// main.
TEST(EventTarget, LabelsMustMatchExactly) {
  for (const auto& other : {EventTarget::any_label("main2"), EventTarget::window("Main"),
                            EventTarget::webview_window("")}) {
    SCOPED_TRACE(other.to_json().dump());
    EXPECT_FALSE(reaches(EventTarget::window("main"), other));
    EXPECT_FALSE(reaches(other, EventTarget::window("main")));
  }
}

}  // namespace
}  // namespace morvane::webview
