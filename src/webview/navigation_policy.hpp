#pragma once
// What happens to a navigation the page asks for: shown in the view, handed to the desktop's
// opener, or dropped with the current page left where it is. The engine's own error page for an
// address it cannot show is never an outcome.

#include <string_view>

namespace morvane::webview {

enum class NavigationOutcome {
  Show,            // the view loads it
  OpenOutside,     // the desktop opens it (subject to the open pattern); the view stays
  Stay,            // nothing happens; the current page stays
};

struct NavigationAsk {
  std::string_view address;    // where the page wants to go
  std::string_view page;       // the document shown in the main frame when it asked
  bool new_window = false;     // a new browsing context (target, window.open)
  bool user_gesture = false;   // the user clicked or typed for it
  bool redirect = false;       // a server or script redirect of a load already under way
};

// Whether the view itself can show documents at `address` (web, local content and in-page schemes).
bool view_can_show(std::string_view address);

// Only a user's own action on the service page reaches the desktop; new windows are never made.
NavigationOutcome decide_navigation(const NavigationAsk& ask, std::string_view service_url);

}  // namespace morvane::webview
