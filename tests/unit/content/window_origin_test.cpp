#include "content/window_origin.hpp"

#include <gtest/gtest.h>

namespace morvane::content {
namespace {

TEST(WindowOrigin, IsSchemeHostAndOnlyANonDefaultPort) {
  struct Case {
    std::string_view address;
    std::string_view origin;
  };
  const Case cases[] = {
      {"https://chat.morvane.com/", "https://chat.morvane.com"},
      {"https://chat.morvane.com", "https://chat.morvane.com"},
      {"https://chat.morvane.com/c/1?x=1#y", "https://chat.morvane.com"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"https://example.com:443/", "https://example.com"},
      {"https://example.com:0443/", "https://example.com"},
      {"http://example.com:80/", "http://example.com"},
      {"https://example.com:80/", "https://example.com:80"},
      {"http://example.com:443/", "http://example.com:443"},
      {"wss://example.com:443/", "wss://example.com"},
      {"ftp://example.com:21/", "ftp://example.com"},
      {"https://example.com:/", "https://example.com"},
      {"HTTPS://Chat.Example.COM/", "https://chat.example.com"},
      {"https://user:secret@example.com/", "https://example.com"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"bridge://localhost/index.html", "bridge://localhost"},
      {"bridge://localhost", "bridge://localhost"},
      {"data:text/html,<p>hi", "null"},
      {"DATA:text/plain,x", "null"},
      {"about:blank", "null"},
      {"file:///tmp/page.html", "null"},
      {"https://example.com:99999/", "null"},
      {"index.html", "null"},
      {"not an address", "null"},
      {"", "null"},
  };
  for (const auto& [address, origin] : cases) EXPECT_EQ(window_origin(address), origin) << address;
}

}  // namespace
}  // namespace morvane::content
