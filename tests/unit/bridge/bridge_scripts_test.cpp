#include "bridge/bridge_scripts.hpp"

#include <gtest/gtest.h>

namespace morvane::bridge {
namespace {

std::size_t count(std::string_view text, std::string_view part) {
  std::size_t found = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(BridgeScripts, RendersTheScriptsInOrderWithTheirValues) {
  auto scripts = bridge_scripts({"Kx/3]!k0=a", "main", "we\"b</script>", false});
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_NE(scripts[0].find("\"__BRIDGE_INTERNALS__\""), std::string::npos);
  EXPECT_NE(scripts[1].find("\"postMessage\""), std::string::npos);
  EXPECT_NE(scripts[2].find("})(\"main\", \"we\\\"b</script>\");"), std::string::npos);
  EXPECT_NE(scripts[3].find("\"invoke\""), std::string::npos);
  for (const auto& script : scripts) EXPECT_EQ(script.find("__MORVANE_"), std::string::npos) << script;
}

TEST(BridgeScripts, KeyIsOnlyTheTransportsArgument) {
  auto scripts = bridge_scripts({"SECRET-KEY-0123456789", "main", "main", false});
  const std::string& transport = scripts[1];
  EXPECT_EQ(count(transport, "SECRET-KEY-0123456789"), 1u);
  // Passed to the outer function from outside it, so no function's source text holds the key.
  EXPECT_TRUE(transport.ends_with("})(\"SECRET-KEY-0123456789\");\n")) << transport.substr(transport.size() - 60);
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    if (i != 1) {
      EXPECT_EQ(scripts[i].find("SECRET-KEY"), std::string::npos) << i;
    }
  }
}

TEST(BridgeScripts, FreezesThePrototypeOnlyWhenAsked) {
  EXPECT_EQ(bridge_scripts({"k", "main", "main", false})[3].find("Object.freeze(Object.prototype)"), std::string::npos);
  EXPECT_TRUE(bridge_scripts({"k", "main", "main", true})[3].starts_with("Object.freeze(Object.prototype);\n"));
}

}  // namespace
}  // namespace morvane::bridge
