#pragma once
// Who an event is addressed to, and who a listener listens for. Pages send targets as JSON objects
// tagged by "kind": {"kind":"Any"}, {"kind":"App"}, or {"kind":"Window","label":"main"} and the
// like for "AnyLabel", "Window", "Webview" and "WebviewWindow".

#include <expected>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace morvane::webview {

struct EventTarget {
  enum class Kind { Any, App, AnyLabel, Window, Webview, WebviewWindow };

  Kind kind = Kind::Any;
  std::string label;  // empty for Any and App

  static EventTarget any() { return {Kind::Any, {}}; }
  static EventTarget app() { return {Kind::App, {}}; }
  static EventTarget any_label(std::string label) { return {Kind::AnyLabel, std::move(label)}; }
  static EventTarget window(std::string label) { return {Kind::Window, std::move(label)}; }
  static EventTarget webview(std::string label) { return {Kind::Webview, std::move(label)}; }
  static EventTarget webview_window(std::string label) {
    return {Kind::WebviewWindow, std::move(label)};
  }

  static std::expected<EventTarget, std::string> from_json(const nlohmann::json& value);
  nlohmann::json to_json() const;

  bool operator==(const EventTarget&) const = default;
};

// Whether an event addressed to `address` reaches a listener registered for `listener`.
bool reaches(const EventTarget& address, const EventTarget& listener);

}  // namespace morvane::webview
