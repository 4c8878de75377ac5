#include "shell/platform_opener.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

TEST(ProgramTable, NamesInAnyCaseGiveTheirApplication) {
  const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases{
      {"safari", "Safari"},          {"SaFaRi", "Safari"},          {"chrome", "Google Chrome"},
      {"google chrome", "Google Chrome"}, {"Google Chrome", "Google Chrome"}, {"firefox", "Firefox"},
      {"chromium", "Chromium"},      {"xdg-open", "xdg-open"},      {"open", "open"},
      {"start", "start"},            {"gio", "gio"},                {"gnome-open", "gnome-open"},
      {"kde-open", "kde-open"},      {"WSLVIEW", "wslview"},        {"google-chrome", std::nullopt},
      {"googlechrome", std::nullopt}, {" chrome", std::nullopt},    {"", std::nullopt},
      {"bash", std::nullopt},
  };
  for (const auto& [name, application] : cases) EXPECT_EQ(PlatformOpener::application_named(name), application) << name;
}

TEST(SystemOpener, CommandLines) {
  const PlatformOpener opener = system_opener();
  using Words = std::vector<std::string>;
  EXPECT_EQ(opener.default_command("https://a.b"), (Words{"/usr/bin/xdg-open", "https://a.b"}));
  EXPECT_EQ(opener.named_command("Google Chrome", "https://a.b"), (Words{"google-chrome", "https://a.b"}));
  EXPECT_EQ(opener.named_command("Firefox", "mailto:x"), (Words{"firefox", "mailto:x"}));
  EXPECT_EQ(opener.named_command("xdg-open", "tel:12"), (Words{"xdg-open", "tel:12"}));
}

}  // namespace
}  // namespace morvane::shell
