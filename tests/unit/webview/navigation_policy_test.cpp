/*
 * Tests decide_navigation, which picks Show, OpenOutside or Stay for a navigation, given the
 * service's address. Addresses the view can show load in place in the same frame, whoever asks.
 * Other addresses and all new-window requests go to the desktop only on a user gesture without a
 * redirect, from a page on the service's own origin. Origin means scheme, host and port compared
 * without regard to case.
 */
#include "webview/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {

// Lets gtest print outcomes by name in failure messages. It sits in the enum's namespace so lookup
// finds it.
void PrintTo(NavigationOutcome outcome, std::ostream* out) {
  using enum NavigationOutcome;
  *out << (outcome == Show ? "Show" : outcome == OpenOutside ? "OpenOutside" : "Stay");
}

namespace {

constexpr std::string_view kService = "https://chat.example.com/";
constexpr std::string_view kServicePage = "https://chat.example.com/c/42";

using enum NavigationOutcome;

struct Case {
  const char* name;
  // Going by the case names, the ask's fields are target address, current page, new window, user
  // gesture and redirect.
  NavigationAsk ask;
  NavigationOutcome expected;
};

TEST(NavigationPolicy, OnlyTheUsersOwnAskOnTheServicePageLeavesTheApp) {
  // Text with no scheme at all cannot be shown, so a click on the service page sends it outside.
  // An upper-case HTTPS scheme still counts as showable.
  const Case cases[] = {
      // Same frame: what the view can show, it shows, whoever asks.
      {"WebLinkOnService", {"https://other.example/", kServicePage, false, true, false}, Show},
      {"WebLinkElsewhere", {"https://other.example/", "https://other.example/a", false, false, false}, Show},
      {"LocalContent", {"bridge://localhost/index.html", kServicePage, false, false, false}, Show},
      {"AboutBlank", {"about:blank", kServicePage, false, false, false}, Show},
      {"BlobAndData", {"blob:https://chat.example.com/x", kServicePage, false, false, false}, Show},
      {"UpperCaseScheme", {"HTTPS://other.example/", kServicePage, false, false, false}, Show},
      // Same frame, an address the view cannot show: the desktop gets the user's own click on
      // the service page, nothing else does, and the page stays either way.
      {"MailtoClickOnService", {"mailto:someone@example.com", kServicePage, false, true, false}, OpenOutside},
      {"TelClickOnService", {"tel:12345", kServicePage, false, true, false}, OpenOutside},
      {"AppSchemeClickOnService", {"payapp://pay?x=1", kServicePage, false, true, false}, OpenOutside},
      {"MailtoWithoutGesture", {"mailto:someone@example.com", kServicePage, false, false, false}, Stay},
      {"MailtoByRedirect", {"mailto:someone@example.com", kServicePage, false, true, true}, Stay},
      {"AppSchemeByRedirect", {"payapp://pay?x=1", kServicePage, false, false, true}, Stay},
      {"MailtoClickElsewhere", {"mailto:someone@example.com", "https://other.example/", false, true, false}, Stay},
      {"MailtoClickOnLocalContent", {"mailto:a@b.c", "bridge://localhost/index.html", false, true, false}, Stay},
      {"ServiceHostOtherPort", {"mailto:a@b.c", "https://chat.example.com:8443/", false, true, false}, Stay},
      {"ServiceHostPlainHttp", {"mailto:a@b.c", "http://chat.example.com/", false, true, false}, Stay},
      {"NoPageYet", {"mailto:a@b.c", "", false, true, false}, Stay},
      {"NoSchemeAtAll", {"just text", kServicePage, false, true, false}, OpenOutside},
      // New windows are never made; the user's own ask on the service page opens outside.
      {"NewWindowClickOnService", {"https://other.example/", kServicePage, true, true, false}, OpenOutside},
      {"NewWindowMailtoOnService", {"mailto:a@b.c", kServicePage, true, true, false}, OpenOutside},
      {"NewWindowWithoutGesture", {"https://other.example/", kServicePage, true, false, false}, Stay},
      {"NewWindowElsewhere", {"https://other.example/", "https://other.example/a", true, true, false}, Stay},
      {"NewWindowOnLocalContent", {"https://other.example/", "bridge://localhost/", true, true, false}, Stay},
  };
  for (const auto& [name, ask, expected] : cases) EXPECT_EQ(decide_navigation(ask, kService), expected) << name;
}

TEST(NavigationPolicy, ServiceOriginComparesSchemeHostAndPortNotCase) {
  // Upper-case scheme and host and an explicit 443 still match the service origin.
  EXPECT_EQ(decide_navigation({"tel:12345", "HTTPS://CHAT.example.com:443/x", false, true, false}, kService),
            OpenOutside);
  // A host that merely begins with the service's host name is another origin.
  EXPECT_EQ(decide_navigation({"tel:12345", "https://chat.example.com.evil.example/", false, true, false}, kService),
            Stay);
  // Two opaque origins are not the same origin.
  EXPECT_EQ(decide_navigation({"tel:12345", "data:text/html,x", false, true, false}, "not a url"), Stay);
}

}  // namespace
}  // namespace morvane::webview
