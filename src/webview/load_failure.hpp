#pragma once
// What a failed main-frame load leaves on screen.

namespace morvane::webview {

enum class LoadFailure {
  Stopped,   // the load was stopped or replaced by another one
  Refused,   // a navigation, response or download we turned down
  TimedOut,  // no answer came before the load deadline
  Network,   // name resolution, refused connection, TLS and the like
};

// A stopped or refused load leaves the current page where it is: the engine's own error page
// ("can't show", "interrupted") would be a dead end. A load that timed out or failed on the
// network gives way to our page for that address.
bool shows_failure_page(LoadFailure failure);

}  // namespace morvane::webview
