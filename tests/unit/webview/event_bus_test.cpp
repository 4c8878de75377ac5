/*
 * Tests EventBus, which hands out listener ids, records page listeners for each web view, and
 * delivers emitted events by evaluating a script in each matching page and by calling native
 * callbacks. The fixture's evaluator records every label-and-script pair under a mutex. Expected
 * scripts are built with listener_registration_script and dispatch_script, so the tests check
 * routing rather than script text. The tests cover id numbering, name checks, target matching,
 * unlisten, forgetting a web view, close-request lookups and concurrent listens.
 */
#include "webview/event_bus.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "webview/event_scripts.hpp"

namespace morvane::webview {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Evaluation = std::pair<std::string, std::string>;  // web view label, script

class EventBusTest : public ::testing::Test {
 protected:
  // Filled by the evaluator, which may run on worker threads, hence the mutex.
  std::vector<Evaluation> evaluated;
  std::mutex evaluated_mutex;
  // Declared after evaluated and its mutex, so both exist before the bus can call back.
  EventBus bus{[this](std::string label, std::string script) {
    std::lock_guard lock(evaluated_mutex);
    evaluated.emplace_back(std::move(label), std::move(script));
  }};

  EventId listen(const std::string& webview, const std::string& event, EventTarget target,
                 std::uint32_t handler = 7) {
    auto id = bus.listen(webview, event, std::move(target), handler);
    EXPECT_TRUE(id.has_value()) << id.error();
    // A refusal has already failed the test; ~0u stands in for the id so the caller still gets a
    // value.
    return id.value_or(~0u);
  }

  // Returns everything evaluated so far and clears it, so each check sees only the scripts from
  // its own step.
  std::vector<Evaluation> take() { return std::exchange(evaluated, {}); }
};

TEST_F(EventBusTest, ListenNumbersFromZeroOneApartAndRegistersInTheCallingPage) {
  // Page and native listeners draw from one counter; a native listen uses id 2 but evaluates
  // nothing, so four ids give three scripts.
  EXPECT_EQ(listen("main", "bridge://focus", EventTarget::any(), 41), 0u);
  EXPECT_EQ(listen("side", "bridge://focus", EventTarget::window("main"), 42), 1u);
  EXPECT_EQ(bus.listen_native("bridge://focus", EventTarget::any(), [](const PageEvent&) {}), 2u);
  EXPECT_EQ(listen("main", "other", EventTarget::any()), 3u);
  const auto scripts = take();
  ASSERT_EQ(scripts.size(), 3u);
  // Registration runs in the page that called listen, carrying the target, which may name another
  // window.
  EXPECT_EQ(scripts[0], Evaluation("main", listener_registration_script("bridge://focus", 0,
                                                                        EventTarget::any(), 41)));
  EXPECT_EQ(scripts[1],
            Evaluation("side", listener_registration_script("bridge://focus", 1,
                                                            EventTarget::window("main"), 42)));
  // The third script is the one for id 3; only the page it ran in is checked.
  EXPECT_EQ(scripts[2].first, "main");
}

TEST_F(EventBusTest, InvalidNamesAreRefusedWithoutUsingAnId) {
  // Only alphanumerics and - / : _ are allowed. Each refusal evaluates nothing and uses no id, so
  // the next good listen still gets 0.
  const auto refused = bus.listen("main", "no spaces", EventTarget::any(), 1);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: no spaces");
  EXPECT_FALSE(bus.listen_native("a.b", EventTarget::any(), [](const PageEvent&) {}).has_value());
  EXPECT_FALSE(bus.emit({"a b", nullptr}).has_value());
  EXPECT_FALSE(bus.emit_to(EventTarget::app(), {"a b", nullptr}).has_value());
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(listen("main", "ok", EventTarget::any()), 0u);
}

TEST_F(EventBusTest, EmitReachesExactlyTheMatchingPagesOncePerPage) {
  listen("main", "bridge://focus", EventTarget::any());              // 0
  listen("main", "bridge://focus", EventTarget::window("main"));     // 1
  listen("main", "bridge://focus", EventTarget::webview("main"));    // 2
  listen("side", "bridge://focus", EventTarget::any_label("side"));  // 3
  listen("side", "bridge://blur", EventTarget::window("side"));      // 4
  listen("third", "bridge://focus", EventTarget::app());             // 5
  take();
  const PageEvent focus = focus_event();
  const std::uint32_t everyone_in_main[] = {0, 1, 2}, in_side[] = {3}, in_third[] = {5};
  const std::uint32_t window_main[] = {0, 1}, any_in_main[] = {0};

  // A plain emit reaches every listener of that event name as one dispatch per page, carrying that
  // page's ids; listener 4 waits for blur, so it is not included.
  ASSERT_TRUE(bus.emit(focus));
  EXPECT_THAT(
      take(),
      ElementsAre(Evaluation("main", dispatch_script(focus.name, nullptr, everyone_in_main)),
                  Evaluation("side", dispatch_script(focus.name, nullptr, in_side)),
                  Evaluation("third", dispatch_script(focus.name, nullptr, in_third))));

  // A window target reaches listeners for any target or for that window, but not the one for
  // webview main, and not the any_label side listener.
  ASSERT_TRUE(bus.emit_to(EventTarget::window("main"), focus));
  EXPECT_THAT(take(),
              ElementsAre(Evaluation("main", dispatch_script(focus.name, nullptr, window_main))));

  // webview side reaches the any listener 0 in main and the any_label side listener 3, but not the
  // listeners bound to window or webview main.
  ASSERT_TRUE(bus.emit_to(EventTarget::webview("side"), focus));
  EXPECT_THAT(take(),
              ElementsAre(Evaluation("main", dispatch_script(focus.name, nullptr, any_in_main)),
                          Evaluation("side", dispatch_script(focus.name, nullptr, in_side))));

  // Emitting to a window nobody has, or an event nobody hears, still succeeds but evaluates
  // nothing.
  ASSERT_TRUE(bus.emit_to(EventTarget::window("nobody"), blur_event()));
  ASSERT_TRUE(bus.emit({"unheard", json{{"a", 1}}}));
  EXPECT_THAT(take(), IsEmpty());
}

TEST_F(EventBusTest, UnlistenStopsDeliveryAndIgnoresUnknownIds) {
  listen("main", "tick", EventTarget::any());  // 0
  listen("main", "tick", EventTarget::any());  // 1
  take();
  bus.unlisten(0);
  bus.unlisten(99);
  ASSERT_TRUE(bus.emit({"tick", 5}));
  const std::uint32_t remaining[] = {1};
  EXPECT_THAT(take(), ElementsAre(Evaluation("main", dispatch_script("tick", 5, remaining))));
  bus.unlisten(1);
  ASSERT_TRUE(bus.emit({"tick", 5}));
  EXPECT_THAT(take(), IsEmpty());
  EXPECT_EQ(listen("main", "tick", EventTarget::any()), 2u);  // ids are never reused
}

TEST_F(EventBusTest, NativeListenersGetMatchingEventsAndMayUnlistenThemselves) {
  std::vector<PageEvent> heard;
  EventId self = 0;
  self = bus.listen_native("bridge://drag-drop", EventTarget::window("main"),
                           [&](const PageEvent& event) {
                             heard.push_back(event);
                             // Unlistening from inside the callback is allowed, so it runs only
                             // for the first matching emit.
                             bus.unlisten(self);
                           })
             .value();
  const PageEvent drop = drag_event({DragKind::Drop, {"/tmp/a"}, {1, 2}});
  // The listener is bound to window main, so an emit to window other skips it.
  ASSERT_TRUE(bus.emit_to(EventTarget::window("other"), drop));
  ASSERT_TRUE(bus.emit_to(EventTarget::window("main"), drop));
  ASSERT_TRUE(bus.emit_to(EventTarget::window("main"), drop));
  EXPECT_THAT(heard, ElementsAre(drop));
  EXPECT_THAT(take(), IsEmpty());  // native listeners need no page
}

TEST_F(EventBusTest, ClosingAsksWhetherAPageListensForCloseRequests) {
  const EventTarget main_window = EventTarget::window("main");
  EXPECT_FALSE(bus.page_listens(event_names::close_requested, main_window));

  const EventId other = listen("main", "bridge://close-requested", EventTarget::window("other"));
  const EventId focus = listen("main", "bridge://focus", main_window);
  ASSERT_TRUE(bus.listen_native("bridge://close-requested", main_window, [](const PageEvent&) {}));
  // Neither a native listener nor page listeners for another window or another event make
  // page_listens true.
  EXPECT_FALSE(bus.page_listens(event_names::close_requested, main_window));

  // Each target here covers window main, so each one alone makes page_listens true until it is
  // unlistened.
  for (const auto& target : {EventTarget::any(), EventTarget::any_label("main"), main_window,
                             EventTarget::webview_window("main")}) {
    SCOPED_TRACE(target.to_json().dump());
    const EventId id = listen("main", "bridge://close-requested", target);
    EXPECT_TRUE(bus.page_listens(event_names::close_requested, main_window));
    bus.unlisten(id);
    EXPECT_FALSE(bus.page_listens(event_names::close_requested, main_window));
  }
  bus.unlisten(other);
  bus.unlisten(focus);
}

TEST_F(EventBusTest, ForgettingAWebviewDropsOnlyItsPageListeners) {
  listen("main", "bridge://close-requested", EventTarget::any());  // 0
  listen("side", "tick", EventTarget::any());                      // 1
  int native_calls = 0;
  ASSERT_TRUE(
      bus.listen_native("tick", EventTarget::any(), [&](const PageEvent&) { ++native_calls; }));
  take();
  // Forgetting main drops only the page listeners registered from main; side's page listener and
  // the native listener still get tick.
  bus.forget_webview("main");
  EXPECT_FALSE(bus.page_listens(event_names::close_requested, EventTarget::window("main")));
  ASSERT_TRUE(bus.emit({"tick", nullptr}));
  const std::uint32_t side_ids[] = {1};
  EXPECT_THAT(take(), ElementsAre(Evaluation("side", dispatch_script("tick", nullptr, side_ids))));
  EXPECT_EQ(native_calls, 1);
}

TEST_F(EventBusTest, ConcurrentListenersGetDistinctConsecutiveIds) {
  constexpr int threads = 4, per_thread = 200;
  std::vector<std::vector<EventId>> ids(threads);
  {
    // The jthreads join when this block ends, so every id is collected before the checks.
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
      workers.emplace_back([&, t] {
        for (int i = 0; i < per_thread; ++i)
          ids[t].push_back(*bus.listen("main", "e", EventTarget::any(), 1));
      });
  }
  std::vector<EventId> all;
  for (const auto& some : ids) all.insert(all.end(), some.begin(), some.end());
  std::ranges::sort(all);
  // Sorted, the ids are exactly 0 to 799, which shows there are no gaps or duplicates under
  // contention.
  for (std::size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], i);
  // Each listen evaluated one registration script; this is read only after all the workers have
  // joined.
  EXPECT_EQ(evaluated.size(), all.size());
}

}  // namespace
}  // namespace morvane::webview
