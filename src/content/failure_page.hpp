#pragma once
// Which page replaces the engine's error page when the main frame fails to load, and the address
// it is shown under (that address's origin is the page's origin).

#include <string>
#include <string_view>

namespace morvane::content {

struct FailurePage {
  std::string html;
  std::string address;
};

// The service's own addresses get the offline page, which retries them; a failed local-content
// load gets the service's offline page under the service's address (never as local content);
// any other address gets a page naming it with a way back to the service and no retries, under
// that address when it is a web address and under about:blank otherwise.
FailurePage failure_page(std::string_view failed_url, std::string_view service_url);

}  // namespace morvane::content
