#pragma once
// The one rule for the service address, used by the app at start and by the build when it is
// configured: an http or https URL with a host and the root path "/", nothing after it.

#include <expected>
#include <string>
#include <string_view>

namespace morvane::config {

std::expected<void, std::string> check_service_address(std::string_view address);

}  // namespace morvane::config
