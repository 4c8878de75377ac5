#include "content/failure_page.hpp"

#include "content/failure_page_parts.hpp"
#include "content/local_content_root.hpp"
#include "content/offline_page.hpp"
#include "content/unreachable_page.hpp"
#include "content/window_origin.hpp"

namespace morvane::content {

namespace {

bool same_origin(std::string_view a, std::string_view b) {
  const std::string origin = window_origin(a);
  return origin != "null" && origin == window_origin(b);
}

}  // namespace

FailurePage failure_page(std::string_view failed_url, std::string_view service_url) {
  if (is_web_address(failed_url) && same_origin(failed_url, service_url))
    return {offline_page(failed_url, service_url), std::string(failed_url)};
  if (failed_url.starts_with(std::string(kLocalContentScheme) + ":"))
    return {offline_page(service_url, service_url), std::string(service_url)};
  // Shown under its own web address, so Back and reload behave as for that page; any other kind
  // of address must not lend its origin (a file, say) to a page we wrote.
  return {unreachable_page(failed_url, service_url),
          is_web_address(failed_url) ? std::string(failed_url) : std::string("about:blank")};
}

}  // namespace morvane::content
