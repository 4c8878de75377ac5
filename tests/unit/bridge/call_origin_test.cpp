#include "bridge/call_origin.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace morvane::bridge {
namespace {

TEST(CallOrigin, OnlyTheLocalContentRootIsLocal) {
  struct Case {
    std::string_view url;
    bool local;
  };
  const Case cases[] = {
      {"bridge://localhost", true},
      {"bridge://localhost/", true},
      {"bridge://localhost/index.html?x#y", true},
      {"BRIDGE://LOCALHOST/", true},
      {"https://chat.morvane.com", false},
      {"http://127.0.0.1:8123", false},
      {"http://localhost/", false},
      {"bridge://localhost.evil/", false},
      {"bridge://evil/", false},
      {"bridge://evil@localhost.evil/", false},
      {"bridge:localhost", false},
      {"null", false},
      {"", false},
  };
  for (const auto& c : cases) {
    CallOrigin origin = call_origin_of(c.url);
    EXPECT_EQ(origin.is_local(), c.local) << c.url;
    if (!c.local) {
      EXPECT_EQ(origin.remote_url, std::string(c.url));
    }
  }
}

}  // namespace
}  // namespace morvane::bridge
