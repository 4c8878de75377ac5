#include "webview/event_target.hpp"

#include <array>
#include <utility>

namespace morvane::webview {

using nlohmann::json;
using Kind = EventTarget::Kind;

namespace {

constexpr std::array<std::pair<Kind, std::string_view>, 6> kind_names{{
    {Kind::Any, "Any"},
    {Kind::App, "App"},
    {Kind::AnyLabel, "AnyLabel"},
    {Kind::Window, "Window"},
    {Kind::Webview, "Webview"},
    {Kind::WebviewWindow, "WebviewWindow"},
}};

bool labelled(Kind kind) { return kind != Kind::Any && kind != Kind::App; }

// A window event reaches listeners of that window, a web view event listeners of that web view;
// a web view window is both.
bool covers_window(Kind kind) { return kind == Kind::Window || kind == Kind::WebviewWindow; }
bool covers_webview(Kind kind) { return kind == Kind::Webview || kind == Kind::WebviewWindow; }

}  // namespace

std::expected<EventTarget, std::string> EventTarget::from_json(const json& value) {
  if (!value.is_object())
    return std::unexpected(std::string("event target must be an object, got ") + value.type_name());
  const auto kind_member = value.find("kind");
  if (kind_member == value.end()) return std::unexpected("event target is missing field `kind`");
  if (!kind_member->is_string())
    return std::unexpected("event target field `kind` must be a string");
  const auto& kind_text = kind_member->get_ref<const std::string&>();

  for (const auto& [kind, name] : kind_names) {
    if (kind_text != name) continue;
    if (!labelled(kind)) return EventTarget{kind, {}};
    const auto label = value.find("label");
    if (label == value.end())
      return std::unexpected("event target of kind `" + kind_text + "` is missing field `label`");
    if (!label->is_string()) return std::unexpected("event target field `label` must be a string");
    return EventTarget{kind, label->get<std::string>()};
  }
  return std::unexpected("unknown event target kind `" + kind_text +
                         "`, expected one of `Any`, `App`, `AnyLabel`, `Window`, `Webview`, "
                         "`WebviewWindow`");
}

json EventTarget::to_json() const {
  json value{{"kind", ""}};
  for (const auto& [each, name] : kind_names)
    if (each == kind) value["kind"] = name;
  if (labelled(kind)) value["label"] = label;
  return value;
}

// Matching, by the address's kind (rows) and the listener's kind (columns); L means "same label":
//
//   address \ listener  Any  App  AnyLabel  Window  Webview  WebviewWindow
//   Any                 yes  yes  yes       yes     yes      yes
//   App                 yes  yes  -         -       -        -
//   AnyLabel            yes  -    L         L       L        L
//   Window              yes  -    L         L       -        L
//   Webview             yes  -    L         -       L        L
//   WebviewWindow       yes  -    L         L       L        L
//
// So an event addressed to the window "main" reaches listeners for Any, AnyLabel "main",
// Window "main" and WebviewWindow "main", but not those of the web view "main".
bool reaches(const EventTarget& address, const EventTarget& listener) {
  if (address.kind == Kind::Any || listener.kind == Kind::Any) return true;
  if (address.kind == Kind::App || listener.kind == Kind::App) return address.kind == listener.kind;
  if (address.label != listener.label) return false;
  if (address.kind == Kind::AnyLabel || listener.kind == Kind::AnyLabel) return true;
  return (covers_window(address.kind) && covers_window(listener.kind)) ||
         (covers_webview(address.kind) && covers_webview(listener.kind));
}

}  // namespace morvane::webview
