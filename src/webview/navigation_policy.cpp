/*
 * Decides each navigation in two steps. A new window is never shown in the view; any other address
 * is shown when its scheme is one the view handles. What remains goes to the desktop only when the
 * user asked for it by gesture, not as a redirect, from a page on the service's origin; otherwise
 * it is dropped.
 */
#include "webview/navigation_policy.hpp"

#include "content/local_content_root.hpp"
#include "content/window_origin.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace morvane::webview {

namespace {

// The scheme in lower case, or empty when the address has none.
std::string scheme_of(std::string_view address) {
  const auto colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return {};
  std::string scheme(address.substr(0, colon));
  for (char& c : scheme) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !other) return {};
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return (scheme[0] >= 'a' && scheme[0] <= 'z') ? scheme : std::string();
}

bool on_service(std::string_view page, std::string_view service_url) {
  const std::string origin = content::window_origin(page);
  // Two "null" origins do not count as the same page.
  return origin != "null" && origin == content::window_origin(service_url);
}

}  // namespace

bool view_can_show(std::string_view address) {
  static constexpr std::array<std::string_view, 7> kShown = {"http", "https", "about", "data", "blob", "file", "ipc"};
  const std::string scheme = scheme_of(address);
  return scheme == content::kLocalContentScheme || std::ranges::find(kShown, scheme) != kShown.end();
}

NavigationOutcome decide_navigation(const NavigationAsk& ask, std::string_view service_url) {
  const bool users_own_ask = ask.user_gesture && !ask.redirect && on_service(ask.page, service_url);
  if (ask.new_window) return users_own_ask ? NavigationOutcome::OpenOutside : NavigationOutcome::Stay;
  if (view_can_show(ask.address)) return NavigationOutcome::Show;
  return users_own_ask ? NavigationOutcome::OpenOutside : NavigationOutcome::Stay;
}

}  // namespace morvane::webview
