/*
 * Only timed-out and network failures show the failure page.
 */
#include "webview/load_failure.hpp"

namespace morvane::webview {

bool shows_failure_page(LoadFailure failure) {
  return failure == LoadFailure::TimedOut || failure == LoadFailure::Network;
}

}  // namespace morvane::webview
