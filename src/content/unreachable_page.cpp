/*
 * Builds the unreachable page from the shared head, the failed address as visible text, and the
 * service address as JSON in a script element that the back button's click handler parses and
 * navigates to.
 */
#include "content/unreachable_page.hpp"

#include "content/failure_page_parts.hpp"

namespace morvane::content {

namespace {

constexpr std::string_view kPageStart = R"(<body>
<div class="wrapper">
  <div class="ring"></div>
  <div class="title">Morvane · 无法打开此网页</div>
  <div class="address" id="failed-address">)";

constexpr std::string_view kPageMiddle = R"(</div>
  <button id="back-to-service" type="button">返回 Morvane</button>
</div>
<script type="application/json" id="service-address">)";

constexpr std::string_view kPageEnd = R"(</script>
<script>
document.getElementById("back-to-service").addEventListener("click", () => {
  location.assign(JSON.parse(document.getElementById("service-address").textContent));
});
</script>
</body>
</html>
)";

}  // namespace

std::string unreachable_page(std::string_view failed_url, std::string_view service_url) {
  std::string page;
  page += kFailurePageHead;
  page += kPageStart;
  page += html_text(failed_url);
  page += kPageMiddle;
  // The click handler reads this element back with JSON.parse on each click.
  page += script_json(service_url);
  page += kPageEnd;
  return page;
}

}  // namespace morvane::content
