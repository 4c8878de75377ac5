#pragma once
// The page shown when an address other than the service's cannot be loaded: it names that
// address and offers a way back to the service. It never retries by itself: a dead third-party
// page must not pull the user away later.

#include <string>
#include <string_view>

namespace morvane::content {

std::string unreachable_page(std::string_view failed_url, std::string_view service_url);

}  // namespace morvane::content
