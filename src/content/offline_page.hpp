#pragma once
// The page shown instead of the engine's error page when the service cannot be reached: the
// fallback page's look, the service address, a retry button and automatic retries.

#include <string>
#include <string_view>

namespace morvane::content {

// `failed_url` is the address that failed to load and the one a retry goes back to (only an
// http or https address; anything else retries `service_url`). `service_url` is shown as text.
std::string offline_page(std::string_view failed_url, std::string_view service_url);

}  // namespace morvane::content
