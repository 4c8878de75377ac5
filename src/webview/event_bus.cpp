/*
 * Keeps one mutex-guarded list of listeners: page listeners (a web view label plus a page callback
 * id) and native handlers. A page generation is counted per label. Page listeners are registered
 * in their page by evaluating a script. An emit sends one dispatch script per web view while the
 * lock is held, which keeps scripts in call order. Native handlers are copied out and called after
 * unlocking, so they may call back into the bus. forget_webview drops a page's listeners and bumps
 * its generation, so listens still queued from the old page are refused.
 */
#include "webview/event_bus.hpp"

#include <algorithm>
#include <map>

#include "webview/event_name.hpp"
#include "webview/event_scripts.hpp"

namespace morvane::webview {

EventBus::EventBus(Evaluate evaluate) : evaluate_(std::move(evaluate)) {}

// Must be called with the lock held. Page and native listeners share one counter starting at 0,
// and the list stays in registration order.
EventId EventBus::record(Listener listener) {
  listener.id = next_id_++;
  listeners_.push_back(std::move(listener));
  return listeners_.back().id;
}

std::expected<EventId, std::string> EventBus::listen(std::string webview_label, std::string event,
                                                     EventTarget target, std::uint32_t handler,
                                                     std::optional<std::uint64_t> generation) {
  if (auto valid = check_event_name(event); !valid) return std::unexpected(valid.error());
  std::lock_guard lock(mutex_);
  // A listen without a generation is never refused. After one forget_webview("main"), a listen for
  // "main" carrying generation 0 is refused and one carrying 1 is accepted.
  if (generation && *generation != generation_locked(webview_label))
    return std::unexpected(std::string("the page that asked to listen is gone"));
  const EventId id = record({0, event, target, webview_label, handler, nullptr});
  // Queued under the lock, so this registration script reaches the page before any dispatch script
  // naming this id.
  evaluate_(std::move(webview_label), listener_registration_script(event, id, target, handler));
  return id;
}

std::expected<EventId, std::string> EventBus::listen_native(std::string event, EventTarget target,
                                                            NativeHandler handler) {
  if (auto valid = check_event_name(event); !valid) return std::unexpected(valid.error());
  if (!handler) return std::unexpected(std::string("a native listener needs a handler"));
  std::lock_guard lock(mutex_);
  return record({0, std::move(event), std::move(target), {}, 0, std::move(handler)});
}

void EventBus::unlisten(EventId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const Listener& listener) { return listener.id == id; });
}

std::expected<void, std::string> EventBus::emit(const PageEvent& event) {
  return emit_to(EventTarget::any(), event);
}

std::expected<void, std::string> EventBus::emit_to(const EventTarget& address,
                                                   const PageEvent& event) {
  if (auto valid = check_event_name(event.name); !valid) return std::unexpected(valid.error());
  std::vector<NativeHandler> natives;
  {
    std::lock_guard lock(mutex_);
    // Groups ids per web view so each gets one dispatch script. The string_view keys point into
    // listeners_ and stay valid only while the lock is held.
    std::map<std::string_view, std::vector<EventId>> ids_by_webview;
    for (const auto& listener : listeners_) {
      if (listener.event != event.name || !reaches(address, listener.target)) continue;
      if (listener.native)
        natives.push_back(listener.native);
      else
        ids_by_webview[listener.webview_label].push_back(listener.id);
    }
    for (const auto& [webview_label, ids] : ids_by_webview)
      evaluate_(std::string(webview_label), dispatch_script(event.name, event.payload, ids));
  }
  // Uses copies taken under the lock, so a handler unlistened in the meantime still receives this
  // event.
  for (const auto& handler : natives) handler(event);
  return {};
}

bool EventBus::page_listens(std::string_view event, const EventTarget& address) const {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(listeners_, [&](const Listener& listener) {
    return !listener.native && listener.event == event && reaches(address, listener.target);
  });
}

std::uint64_t EventBus::generation_locked(std::string_view webview_label) const {
  auto found = generations_.find(webview_label);
  return found == generations_.end() ? 0 : found->second;
}

std::uint64_t EventBus::page_generation(std::string_view webview_label) const {
  std::lock_guard lock(mutex_);
  return generation_locked(webview_label);
}

void EventBus::forget_webview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  // An unseen label starts at 0 before the increment, so the first forget gives 1 and generation 0
  // stops matching. Native listeners are kept.
  auto [entry, _] = generations_.try_emplace(std::string(webview_label), 0);
  ++entry->second;
  std::erase_if(listeners_, [&](const Listener& listener) {
    return !listener.native && listener.webview_label == webview_label;
  });
}

}  // namespace morvane::webview
