#pragma once
// The native half of the page event system: listeners of pages and of native code, event ids from
// one application-wide counter, and delivery of emitted events. Thread-safe.

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "webview/event_target.hpp"
#include "webview/page_event.hpp"

namespace morvane::webview {

using EventId = std::uint32_t;

class EventBus {
 public:
  // Evaluates script in the web view with the given label. Called with the bus's lock held so
  // scripts keep the order of the calls that caused them: it must only queue the work (the app
  // posts it to the UI thread) and never call back into the bus.
  using Evaluate = std::function<void(std::string webview_label, std::string script)>;
  // Called on the emitting thread, without the bus's lock.
  using NativeHandler = std::function<void(const PageEvent&)>;

  explicit EventBus(Evaluate evaluate);

  // Every new document a web view shows starts a new page generation. A call remembers the
  // generation it arrived in, so work still queued when its page left cannot act for the next one.
  std::uint64_t page_generation(std::string_view webview_label) const;

  // Records a page listener and stores it in the page's registry; the id goes back to the page.
  // A listen from an earlier page generation than the web view's current one is refused.
  std::expected<EventId, std::string> listen(std::string webview_label, std::string event,
                                             EventTarget target, std::uint32_t handler,
                                             std::optional<std::uint64_t> generation = std::nullopt);
  std::expected<EventId, std::string> listen_native(std::string event, EventTarget target,
                                                    NativeHandler handler);
  // Removes the listener with that id, page or native; an unknown id is ignored.
  void unlisten(EventId id);

  // To every listener of the event.
  std::expected<void, std::string> emit(const PageEvent& event);
  // To the listeners of the event whose target the address reaches.
  std::expected<void, std::string> emit_to(const EventTarget& address, const PageEvent& event);

  // Whether some page would receive the event sent to `address` (the app asks before closing a
  // window whether a page wants to decide on bridge://close-requested).
  bool page_listens(std::string_view event, const EventTarget& address) const;

  // Drops the page listeners of a web view whose page is gone (navigated away, reloaded or
  // destroyed) and starts its next page generation: a new page has an empty registry and must
  // not hold a window open.
  void forget_webview(std::string_view webview_label);

 private:
  struct Listener {
    EventId id;
    std::string event;
    EventTarget target;
    std::string webview_label;  // empty for native listeners
    std::uint32_t handler = 0;  // page callback id
    NativeHandler native;
  };

  EventId record(Listener listener);
  std::uint64_t generation_locked(std::string_view webview_label) const;

  Evaluate evaluate_;
  mutable std::mutex mutex_;
  EventId next_id_ = 0;
  std::vector<Listener> listeners_;  // in registration order
  std::map<std::string, std::uint64_t, std::less<>> generations_;  // by web view label; absent is 0
};

}  // namespace morvane::webview
