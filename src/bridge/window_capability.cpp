/*
 * Turns the service address into the main window's two capability records: local content gets the
 * core and shell default groups, and the service's origin may only open links.
 */
#include "bridge/window_capability.hpp"

#include "bridge/url_pattern.hpp"

namespace morvane::bridge {

std::expected<std::vector<WindowCapability>, std::string> main_window_capabilities(std::string_view service_address) {
  // An address that yields no valid origin pattern fails here, before any record is built.
  auto service_origin = origin_wide_pattern(service_address);
  if (!service_origin) return std::unexpected("service address: " + service_origin.error());
  return std::vector<WindowCapability>{
      {.windows = {"main"}, .webviews = {}, .local = true, .remote_urls = {},
       .permissions = {"core:default", "shell:default"}},
      {.windows = {"main"}, .webviews = {}, .local = false, .remote_urls = {*service_origin},
       .permissions = {"shell:allow-open"}},
  };
}

}  // namespace morvane::bridge
