// Light or dark like the desktop: the settings portal's choice, read at start and followed live,
// reaches the menu bar, the page's prefers-color-scheme and the theme-changed page event. The
// portal is a stand-in on a private session bus; without a bus the GTK theme decides.
#include <gtest/gtest.h>

#include "app_driver.hpp"
#include "test_content.hpp"
#include "test_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace morvane::e2e {
namespace {

namespace fs = std::filesystem;

// The portal stand-in (settings_portal_stand_in.py) under dbus-run-session, talked to over pipes.
class SettingsPortal {
 public:
  enum class Methods { ReadOne, ReadOnly };

  // Starts it and points this process, and so the app and its web processes, at its bus.
  SettingsPortal(std::uint32_t color_scheme, Methods methods) {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    const std::string scheme = std::to_string(color_scheme);
    std::vector<const char*> argv{"dbus-run-session", "--", "/usr/bin/python3", MORVANE_PORTAL_STAND_IN,
                                  scheme.c_str()};
    if (methods == Methods::ReadOnly) argv.push_back("--read-only");
    argv.push_back(nullptr);
    const int spawned = posix_spawnp(&pid_, "dbus-run-session", &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    if (spawned != 0) throw std::runtime_error("cannot start dbus-run-session");
    const auto bus = next_line(std::chrono::seconds(30));
    if (!bus || !bus->starts_with("bus ")) throw std::runtime_error("the portal stand-in did not start");
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->substr(4).c_str(), 1);
  }

  // Closing its input ends the stand-in, and dbus-run-session ends its bus with it.
  ~SettingsPortal() {
    close(input_);
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100'000);
      if (kill(pid_, 0) == 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, &status, 0);
      }
    }
    close(output_);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Waits, with the app's loop running, for a line the stand-in prints ("answered ReadOne").
  bool wait_for(AppDriver& app, const std::string& line) {
    std::optional<std::string> seen;
    return app.wait_until([&] {
      while ((seen = next_line(std::chrono::milliseconds(0))))
        if (*seen == line) return true;
      return false;
    });
  }

  // Changes the desktop's choice; returns once the change notice is on the bus.
  bool set(AppDriver& app, std::uint32_t color_scheme) {
    const std::string line = std::to_string(color_scheme) + "\n";
    if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
    return wait_for(app, "set " + std::to_string(color_scheme));
  }

 private:
  std::optional<std::string> next_line(std::chrono::milliseconds timeout) {
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      pollfd ready{output_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
      char chunk[256];
      const ssize_t got = read(output_, chunk, sizeof chunk);
      if (got <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string buffer_;
};

// GTK's own dark preference, as a user's settings.ini sets it.
void set_toolkit_prefers_dark() {
  const fs::path folder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "gtk-3.0";
  fs::create_directories(folder);
  std::ofstream(folder / "settings.ini") << "[Settings]\ngtk-application-prefer-dark-theme=1\n";
}

// No session bus to be found: no address and a runtime folder without a bus socket.
void remove_session_bus() {
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const fs::path runtime = fs::path(std::getenv("HOME")) / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// What the user sees: the page's colour scheme and whether the menu bar is drawn in the dark
// variant (light text on a dark bar).
std::string page_scheme(AppDriver& app) {
  const std::string dark = app.js("return matchMedia('(prefers-color-scheme: dark)').matches;");
  return dark == "true" ? "dark" : dark == "false" ? "light" : dark;
}

std::string menu_bar_scheme(AppDriver& app) {
  GtkWidget* bar = find_menu_bar(GTK_WIDGET(app.gtk_window()));
  if (!bar) return "no menu bar";
  GtkStyleContext* style = gtk_widget_get_style_context(bar);
  GdkRGBA text{};
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &text);
  return 0.2126 * text.red + 0.7152 * text.green + 0.0722 * text.blue > 0.5 ? "dark" : "light";
}

bool shows(AppDriver& app, const std::string& scheme) {
  return app.wait_until([&] { return menu_bar_scheme(app) == scheme && page_scheme(app) == scheme; });
}

enum class Desktop { NoBus, PortalWithReadOne, PortalWithReadOnly };

struct StartCase {
  std::string name;
  Desktop desktop;
  std::uint32_t color_scheme;
  bool toolkit_prefers_dark;
  std::string shown;

  friend void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopThemeAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(DesktopThemeAtStart, MenuBarAndPageShowTheDesktopsChoiceOrElseTheToolkits) {
  const auto& c = GetParam();
  if (c.toolkit_prefers_dark) set_toolkit_prefers_dark();
  std::optional<SettingsPortal> portal;
  if (c.desktop == Desktop::NoBus)
    remove_session_bus();
  else
    portal.emplace(c.color_scheme, c.desktop == Desktop::PortalWithReadOne ? SettingsPortal::Methods::ReadOne
                                                                           : SettingsPortal::Methods::ReadOnly);
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    if (portal) {
      const std::string method = c.desktop == Desktop::PortalWithReadOne ? "ReadOne" : "Read";
      ASSERT_TRUE(portal->wait_for(app, "answered " + method));
    }
    EXPECT_TRUE(shows(app, c.shown)) << "menu bar " << menu_bar_scheme(app) << ", page " << page_scheme(app);
    // The answer has been handled; nothing flips afterwards.
    app.spin(500ms);
    EXPECT_EQ(menu_bar_scheme(app), c.shown);
    EXPECT_EQ(page_scheme(app), c.shown);
  });
  EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, DesktopThemeAtStart,
    testing::Values(StartCase{"DesktopPrefersDark", Desktop::PortalWithReadOne, 1, false, "dark"},
                    StartCase{"OlderPortalPrefersDark", Desktop::PortalWithReadOnly, 1, false, "dark"},
                    StartCase{"DesktopPrefersLightOverToolkitDark", Desktop::PortalWithReadOne, 2, true, "light"},
                    StartCase{"NoDesktopPreferenceKeepsToolkitDark", Desktop::PortalWithReadOne, 0, true, "dark"},
                    StartCase{"NoBusKeepsToolkitLight", Desktop::NoBus, 0, false, "light"},
                    StartCase{"NoBusKeepsToolkitDark", Desktop::NoBus, 0, true, "dark"}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

// A local page that listens for theme-changed and counts its media query's own change events.
constexpr const char* kThemePage = R"(<!DOCTYPE html><html><body><script>
window.loadedAt = performance.now() + Math.random();
window.themes = [];
window.mediaChanges = [];
const internals = window.__BRIDGE_INTERNALS__;
window.listenForThemes = () => internals.invoke('plugin:event|listen', {
  event: 'bridge://theme-changed', target: {kind: 'Any'},
  handler: internals.transformCallback((record) => window.themes.push(record.payload)),
});
matchMedia('(prefers-color-scheme: dark)').addEventListener('change',
  (event) => window.mediaChanges.push(event.matches ? 'dark' : 'light'));
</script></body></html>)";

TEST(DesktopTheme, LiveSwitchesFlipThePageWithoutReloadAndRaiseOneThemeChangedEach) {
  SettingsPortal portal(1, SettingsPortal::Methods::ReadOne);
  TestServer service;
  service.page("/", {200, "text/html", "<!DOCTYPE html><p>service</p>"});
  TestContent content;
  content.add("/theme.html", kThemePage);
  const int status = run_app({.service_url = service.url(), .content = content.entries()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    ASSERT_TRUE(portal.wait_for(app, "answered ReadOne"));
    ASSERT_TRUE(app.load("bridge://localhost/theme.html"));
    ASSERT_TRUE(shows(app, "dark"));
    ASSERT_NE(app.js("return await listenForThemes();"), "null");
    const std::string loaded_at = app.js("return window.loadedAt;");

    ASSERT_TRUE(portal.set(app, 2));
    EXPECT_TRUE(shows(app, "light"));
    EXPECT_EQ(app.wait_js("return themes;", R"(["light"])"), R"(["light"])");

    ASSERT_TRUE(portal.set(app, 1));
    EXPECT_TRUE(shows(app, "dark"));
    EXPECT_EQ(app.wait_js("return themes;", R"(["light","dark"])"), R"(["light","dark"])");

    // A repeated notice of the same choice is no change.
    ASSERT_TRUE(portal.set(app, 1));
    app.spin(500ms);
    EXPECT_EQ(app.js("return themes;"), R"(["light","dark"])");
    EXPECT_EQ(app.js("return mediaChanges;"), R"(["light","dark"])");
    EXPECT_EQ(app.js("return window.loadedAt;"), loaded_at) << "the page was reloaded";
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
