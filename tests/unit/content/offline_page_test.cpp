#include "content/offline_page.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace morvane::content {
namespace {

constexpr std::string_view kService = "https://chat.example.com/";

std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t found = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++found;
  return found;
}

// The address the page's script will navigate to, read back the way the script reads it.
std::string retry_address(const std::string& page) {
  const std::string_view start_tag = R"(<script type="application/json" id="retry-address">)";
  const auto start = page.find(start_tag);
  if (start == std::string::npos) return "<no data block>";
  const auto body = start + start_tag.size();
  const auto end = page.find("</script>", body);
  return nlohmann::json::parse(page.substr(body, end - body)).get<std::string>();
}

TEST(OfflinePage, ShowsTheServiceAndRetriesTheFailedAddress) {
  const std::string page = offline_page("https://chat.example.com/c/42?x=1&y=2", kService);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
  EXPECT_NE(page.find("Morvane \u00B7 \u65E0\u6CD5\u8FDE\u63A5"), std::string::npos);
  EXPECT_NE(page.find(">https://chat.example.com/</div>"), std::string::npos);
  EXPECT_NE(page.find("<button id=\"retry\""), std::string::npos);
  EXPECT_NE(page.find("location.replace(address)"), std::string::npos);
  EXPECT_NE(page.find("\"online\""), std::string::npos);
  EXPECT_EQ(retry_address(page), "https://chat.example.com/c/42?x=1&y=2");
  EXPECT_EQ(count(page, "<script"), 2u);
}

TEST(OfflinePage, HostileAddressesStayText) {
  const std::string hostile_service = R"(https://x.example/"><script>alert(1)</script><img src=x onerror='a()'>&)";
  const std::string hostile_failed = "https://x.example/</script><script>alert(2)</script><!--";
  const std::string page = offline_page(hostile_failed, hostile_service);

  EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=&#39;a()&#39;&gt;&amp;"),
            std::string::npos);
  EXPECT_EQ(count(page, "<script"), 2u);
  EXPECT_EQ(count(page, "</script>"), 2u);
  EXPECT_EQ(count(page, "<!--"), 0u);
  EXPECT_EQ(retry_address(page), hostile_failed);
}

TEST(OfflinePage, RetriesOnlyWebAddresses) {
  struct Case {
    std::string_view failed;
    std::string_view retried;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
      {"HTTPS://chat.example.com/a", "HTTPS://chat.example.com/a"},
      {"javascript:alert(1)", kService},
      {"JavaScript:alert(1)//https://x", kService},
      {"data:text/html,<script>alert(1)</script>", kService},
      {"not an address", kService},
      {"https:", kService},
      {"httpsx://a", kService},
      {"", kService},
  };
  for (const auto& [failed, retried] : cases) EXPECT_EQ(retry_address(offline_page(failed, kService)), retried) << failed;
}

TEST(OfflinePage, InvalidUtf8NeverBreaksThePage) {
  const std::string page = offline_page("https://x.example/\xFF\xC3", "https://y.example/\xFF/");
  EXPECT_EQ(retry_address(page), "https://x.example/\uFFFD\uFFFD");
  EXPECT_NE(page.find(">https://y.example/\uFFFD/</div>"), std::string::npos);
}

}  // namespace
}  // namespace morvane::content
