/*
 * Checks the two steps that turn a caller's program name into an opener command. application_named
 * maps a name to a canonical application. It ignores letter case but refuses padded, hyphenated,
 * empty or unknown names. named_command on the system opener then turns that application into the
 * argument words to run, and default_command gives the words used when no name is given.
 */
#include "shell/platform_opener.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

TEST(ProgramTable, NamesInAnyCaseGiveTheirApplication) {
  // Each pair is a name as a caller might send it and the canonical application expected back, or
  // nullopt when the name is refused; "google-chrome" is refused even though it is the word that
  // chrome is run as.
  const std::vector<std::pair<std::string, std::optional<std::string_view>>> cases{
      {"safari", "Safari"},          {"SaFaRi", "Safari"},          {"chrome", "Google Chrome"},
      {"google chrome", "Google Chrome"}, {"Google Chrome", "Google Chrome"}, {"firefox", "Firefox"},
      {"chromium", "Chromium"},      {"xdg-open", "xdg-open"},      {"open", "open"},
      {"start", "start"},            {"gio", "gio"},                {"gnome-open", "gnome-open"},
      {"kde-open", "kde-open"},      {"WSLVIEW", "wslview"},        {"google-chrome", std::nullopt},
      {"googlechrome", std::nullopt}, {" chrome", std::nullopt},    {"", std::nullopt},
      {"bash", std::nullopt},
  };
  // The name is streamed into the failure message, so a mismatch shows which case broke.
  for (const auto& [name, application] : cases) EXPECT_EQ(PlatformOpener::application_named(name), application) << name;
}

TEST(SystemOpener, EveryProgramNameRunsALinuxOpener) {
  const PlatformOpener opener = system_opener();
  using Words = std::vector<std::string>;
  // With no name, the URL goes as the single argument to xdg-open, given by its absolute path.
  EXPECT_EQ(opener.default_command("https://a.b"), (Words{"/usr/bin/xdg-open", "https://a.b"}));
  // Named programs are given by bare command word, so they are found through the program path;
  // both chrome spellings become google-chrome, and gio needs an extra open word before the URL.
  const std::vector<std::pair<std::string, Words>> cases{
      {"firefox", {"firefox", "https://a.b"}},
      {"chrome", {"google-chrome", "https://a.b"}},
      {"google chrome", {"google-chrome", "https://a.b"}},
      {"chromium", {"chromium", "https://a.b"}},
      {"xdg-open", {"xdg-open", "https://a.b"}},
      {"gio", {"gio", "open", "https://a.b"}},
      {"gnome-open", {"gnome-open", "https://a.b"}},
      {"kde-open", {"kde-open", "https://a.b"}},
      // Names that mean nothing here: the default opener.
      {"open", {"/usr/bin/xdg-open", "https://a.b"}},
      {"start", {"/usr/bin/xdg-open", "https://a.b"}},
      {"wslview", {"/usr/bin/xdg-open", "https://a.b"}},
      {"safari", {"/usr/bin/xdg-open", "https://a.b"}},
  };
  for (const auto& [name, words] : cases) {
    const auto application = PlatformOpener::application_named(name);
    // ASSERT ends the test before an empty optional could be dereferenced on the next line.
    ASSERT_TRUE(application.has_value()) << name;
    EXPECT_EQ(opener.named_command(*application, "https://a.b"), words) << name;
  }
}

}  // namespace
}  // namespace morvane::shell
