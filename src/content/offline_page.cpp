/*
 * Builds the offline page as one string: the shared failure-page head, fixed markup, the service
 * address passed through html_text, a JSON script element holding the address to retry, and the
 * offline_retry script.
 */
#include "content/offline_page.hpp"

#include "content/failure_page_parts.hpp"

namespace morvane::content::scripts {
extern const std::string_view offline_retry;
}

namespace morvane::content {

namespace {

constexpr std::string_view kPageStart = R"(<body>
<div class="wrapper">
  <div class="ring"></div>
  <div class="title">Morvane · 无法连接</div>
  <div class="address">)";

constexpr std::string_view kPageMiddle = R"(</div>
  <button id="retry" type="button">重试</button>
  <div class="status" id="retry-status" aria-live="polite"></div>
</div>
<script type="application/json" id="retry-address">)";

constexpr std::string_view kScriptStart = R"(</script>
<script>
)";

constexpr std::string_view kPageEnd = R"(</script>
</body>
</html>
)";

}  // namespace

std::string offline_page(std::string_view failed_url, std::string_view service_url) {
  std::string page;
  // The extra 512 bytes leave room for the two addresses; longer input only makes the string grow.
  page.reserve(kFailurePageHead.size() + kPageStart.size() + kPageMiddle.size() + scripts::offline_retry.size() + 512);
  page += kFailurePageHead;
  page += kPageStart;
  page += html_text(service_url);
  page += kPageMiddle;
  // A failed address that is not a web address is replaced by the service address as the retry
  // target.
  page += script_json(is_web_address(failed_url) ? failed_url : service_url);
  page += kScriptStart;
  page += scripts::offline_retry;
  page += kPageEnd;
  return page;
}

}  // namespace morvane::content
