#include "content/failure_page.hpp"

#include "content/offline_page.hpp"
#include "content/unreachable_page.hpp"

#include <gtest/gtest.h>

namespace morvane::content {
namespace {

constexpr std::string_view kService = "https://chat.example.com/";
constexpr std::string_view kOfflineTitle = "Morvane \u00B7 \u65E0\u6CD5\u8FDE\u63A5";

std::size_t count(std::string_view text, std::string_view needle) {
  std::size_t found = 0;
  for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++found;
  return found;
}

TEST(FailurePage, OfflinePageOnlyForTheServiceAndNeverAsLocalContent) {
  struct Case {
    const char* name;
    std::string_view failed;
    std::string expected_html;
    std::string_view expected_address;
  };
  const Case cases[] = {
      {"ServiceRoot", kService, offline_page(kService, kService), kService},
      {"ServicePath", "https://chat.example.com/c/7?q=1", offline_page("https://chat.example.com/c/7?q=1", kService),
       "https://chat.example.com/c/7?q=1"},
      {"LocalContent", "bridge://localhost/index.html", offline_page(kService, kService), kService},
      {"LocalContentOtherHost", "bridge://elsewhere/", offline_page(kService, kService), kService},
      {"ThirdParty", "https://dead.example/page", unreachable_page("https://dead.example/page", kService),
       "https://dead.example/page"},
      {"ServiceHostOtherPort", "https://chat.example.com:444/", unreachable_page("https://chat.example.com:444/", kService),
       "https://chat.example.com:444/"},
      {"ServiceHostPlainHttp", "http://chat.example.com/", unreachable_page("http://chat.example.com/", kService),
       "http://chat.example.com/"},
      {"FileAddress", "file:///nowhere", unreachable_page("file:///nowhere", kService), "about:blank"},
  };
  for (const auto& [name, failed, html, address] : cases) {
    const auto page = failure_page(failed, kService);
    EXPECT_EQ(page.html, html) << name;
    EXPECT_EQ(page.address, address) << name;
  }
}

TEST(UnreachablePage, NamesTheAddressOffersTheServiceAndNeverRetries) {
  const std::string page = unreachable_page("https://dead.example/a?b=1&c=2", kService);
  EXPECT_EQ(page.find(kOfflineTitle), std::string::npos);
  EXPECT_NE(page.find(">https://dead.example/a?b=1&amp;c=2</div>"), std::string::npos);
  EXPECT_NE(page.find("<button id=\"back-to-service\""), std::string::npos);
  EXPECT_NE(page.find(R"(<script type="application/json" id="service-address">"https://chat.example.com/"</script>)"),
            std::string::npos);
  // No timers, no probes, no "online" handler: nothing moves the user but the button.
  for (const char* retry : {"setTimeout", "setInterval", "fetch(", "online", "location.replace"})
    EXPECT_EQ(page.find(retry), std::string::npos) << retry;
}

TEST(UnreachablePage, HostileAddressesStayText) {
  const std::string page =
      unreachable_page("https://x.example/\"><script>alert(1)</script><!--\xFF", "https://y.example/</script><b>");
  EXPECT_EQ(count(page, "<script"), 2u);
  EXPECT_EQ(count(page, "</script>"), 2u);
  EXPECT_EQ(count(page, "<!--"), 0u);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;!--\uFFFD"), std::string::npos);
}

}  // namespace
}  // namespace morvane::content
