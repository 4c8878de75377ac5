#pragma once
// How long a page load may go without any answer before the service counts as unreachable. Past
// it the load is given up and the offline page shows, as for a refused connection: a service that
// accepts connections and never answers would otherwise keep the window spinning for hours.

#include <chrono>

namespace morvane::webview {

inline constexpr std::chrono::seconds kLoadAnswerDeadline{30};

}  // namespace morvane::webview
