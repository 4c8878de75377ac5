#include "content/local_content_server.hpp"

#include "config/service_url.hpp"
#include "content/local_content_root.hpp"
#include "test_content.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane::content {
namespace {

using testing::brotli;
using testing::TestContent;
using testing::text_of;

constexpr std::string_view kOrigin = "https://chat.example.com";

bool has_header(const Response& response, std::string_view name) {
  return std::ranges::any_of(response.headers, [&](const auto& header) { return header.first == name; });
}

TEST(LocalContentServer, RootIsBridgeLocalhost) {
  EXPECT_EQ(kLocalContentRoot, std::string(kLocalContentScheme) + "://" + std::string(kLocalContentHost));
}

// With the embedded map every address below the root ends at the fallback page.
TEST(LocalContentServer, EveryPathGetsTheEmbeddedFallbackPage) {
  const LocalContentServer server{std::string(kOrigin)};
  const auto page = ContentMap().get("/index.html").value();
  struct Case {
    std::string_view url;
    std::string_view type;
  };
  const Case cases[] = {
      {"bridge://localhost", "text/html"},
      {"bridge://localhost/", "text/html"},
      {"bridge://localhost/index.html", "text/html"},
      {"bridge://localhost/index", "text/html"},
      {"bridge://localhost/some/deep/path?x=1#frag", "text/html"},
      {"bridge://localhost?x=/logo.svg", "text/html"},
      {"bridge://localhost#/logo.svg", "text/html"},
      {"bridge://localhost/logo.svg", "image/svg+xml"},
      {"bridge://localhost/logo.svg?v=2", "image/svg+xml"},
      {"bridge://localhost/app.js", "text/html"},  // the content is HTML, whatever the name says
      {"bridge://localhost/%C3%A9", "text/html"},
      {"bridge://localhost/%FF", "text/html"},
      {"bridge://localhost/%zz%4", "text/html"},
      {"bridge://localhost/../../etc/passwd", "text/html"},
      {"https://elsewhere.example/x.svg", "text/html"},  // not below the root: empty path
  };
  for (const auto& [url, type] : cases) {
    SCOPED_TRACE(url);
    const Response response = server.respond(url);
    EXPECT_EQ(response.status, 200);
    const ResponseHeaders expected = {{"Access-Control-Allow-Origin", std::string(kOrigin)},
                                      {"Content-Type", std::string(type)}};
    EXPECT_EQ(response.headers, expected);
    EXPECT_EQ(response.body, page);
  }
}

TEST(LocalContentServer, FallbackPageForwardsToTheServiceWithoutTrailingSlash) {
  const std::string page = text_of(ContentMap().get("/index.html").value());
  std::string_view service = config::kServiceUrl;
  service.remove_suffix(1);
  EXPECT_NE(page.find("location.replace(\"" + std::string(service) + "\")"), std::string::npos);
  EXPECT_EQ(page.find("@MORVANE"), std::string::npos) << "placeholder left in the page";
  EXPECT_NE(page.find("<html lang=\"zh-CN\">"), std::string::npos);
  EXPECT_NE(page.find("<title>Morvane</title>"), std::string::npos);
  EXPECT_NE(page.find("Morvane \u00B7 \u6B63\u5728\u8FDE\u63A5\u2026"), std::string::npos);
}

TEST(LocalContentServer, FollowsTheFallbackChainAndTypesByRequestedPath) {
  const std::string index = "<!DOCTYPE html><p>index";
  const TestContent content({
      {"/index.html", brotli(index)},
      {"/about.html", brotli("<p>about")},
      {"/docs/index.html", brotli("<h1>docs")},
      {"/app.js", brotli("console.log(1)")},
      {"/data.json", brotli("{}")},
      {"/guide.txt.html", brotli("plain words")},
      {"/\u00E9.txt", brotli("accent")},
      {"/broken.html", testing::undecodable()},
      {"/blob.bin", brotli("\xFF\xFE")},
      {"/latin.html", brotli("<p>caf\xE9")},
  });
  const LocalContentServer server{std::string(kOrigin), content.map()};
  struct Case {
    std::string_view url;
    std::string body;
    std::string_view type;
  };
  const Case cases[] = {
      {"bridge://localhost/about", "<p>about", "text/html"},
      {"bridge://localhost/about.html", "<p>about", "text/html"},
      {"bridge://localhost/docs/", "<h1>docs", "text/html"},
      {"bridge://localhost/docs", "<h1>docs", "text/html"},
      {"bridge://localhost/app.js", "console.log(1)", "text/javascript"},
      {"bridge://localhost//app.js", "console.log(1)", "text/javascript"},  // one leading "/" removed
      {"bridge://localhost/data.json#x", "{}", "application/json"},
      {"bridge://localhost/guide.txt", "plain words", "text/plain"},  // the path decides, not the key
      {"bridge://localhost/%C3%A9.txt", "accent", "text/plain"},
      {"bridge://localhost/broken.html", index, "text/html"},  // undecodable counts as absent
      {"bridge://localhost/missing.css", index, "text/html"},
      {"bridge://localhost/blob.bin", "\xFF\xFE", "application/octet-stream"},  // bytes kept
      {"bridge://localhost/latin.html", "<p>caf\uFFFD", "text/html"},  // HTML is read as UTF-8
  };
  for (const auto& [url, body, type] : cases) {
    SCOPED_TRACE(url);
    const Response response = server.respond(url);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(text_of(response.body), body);
    ASSERT_EQ(response.headers.size(), 2u);
    EXPECT_EQ(response.headers[1], (std::pair<std::string, std::string>{"Content-Type", std::string(type)}));
  }
}

TEST(LocalContentServer, AnswersFiveHundredWhenEvenTheFallbackPageIsMissing) {
  const TestContent broken({{"/index.html", testing::undecodable()}});
  const TestContent empty({});
  struct Case {
    std::string_view url;
    std::string body;
  };
  const Case cases[] = {
      {"bridge://localhost", "asset not found: index.html"},
      {"bridge://localhost/", "asset not found: index.html"},
      {"bridge://localhost/index.html", "asset not found: index.html"},
      {"bridge://localhost/a/b/?q", "asset not found: a/b"},
      {"bridge://localhost/%C3%A9", "asset not found: \u00E9"},
      {"bridge://localhost/%FF", "asset not found: \uFFFD"},
  };
  for (const TestContent* content : {&broken, &empty}) {
    const LocalContentServer server{std::string(kOrigin), content->map(), {{"X-Extra", "1"}}};
    for (const auto& [url, body] : cases) {
      SCOPED_TRACE(url);
      const Response response = server.respond(url);
      EXPECT_EQ(response.status, 500);
      const ResponseHeaders expected = {{"Content-Type", "text/plain"},
                                        {"Access-Control-Allow-Origin", std::string(kOrigin)}};
      EXPECT_EQ(response.headers, expected);  // extra headers are left out of this answer
      EXPECT_EQ(text_of(response.body), body);
    }
  }
}

TEST(LocalContentServer, PutsExtraHeadersFirstAndNeverAddsAPolicy) {
  const LocalContentServer server{"null", ContentMap(), {{"X-Frame-Options", "DENY"}, {"X-Test", "a"}}};
  const Response response = server.respond("bridge://localhost/");
  const ResponseHeaders expected = {{"X-Frame-Options", "DENY"},
                                    {"X-Test", "a"},
                                    {"Access-Control-Allow-Origin", "null"},
                                    {"Content-Type", "text/html"}};
  EXPECT_EQ(response.headers, expected);
  EXPECT_FALSE(has_header(response, "Content-Security-Policy"));
  EXPECT_FALSE(has_header(LocalContentServer{"null"}.respond("bridge://localhost/x.svg"), "Content-Security-Policy"));
}

}  // namespace
}  // namespace morvane::content
