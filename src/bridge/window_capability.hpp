#pragma once
// Which permissions a window gets, for local content and for remote origins.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {

struct WindowCapability {
  std::vector<std::string> windows;      // glob patterns on the window label
  std::vector<std::string> webviews;     // glob patterns on the web view label
  bool local = false;                    // granted to local content
  std::vector<std::string> remote_urls;  // URL patterns of the remote origins granted
  std::vector<std::string> permissions;  // permission identifiers, expanded in this order
};

// The app's capabilities: local content in "main" gets the core and shell default groups, and the
// service page in "main" may open links (and nothing else), so that its links are not dead.
std::expected<std::vector<WindowCapability>, std::string> main_window_capabilities(std::string_view service_address);

}  // namespace morvane::bridge
