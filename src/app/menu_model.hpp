#pragma once
// The application menu as data: submenus of standard-action items. Platform ports render it and
// bind each action to the platform's own behaviour (copy, paste, close, quit ...).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::config {
struct PackageInfo;
struct AppConfig;
}  // namespace morvane::config

namespace morvane::app {

enum class StandardAction {
  About, Services, Hide, HideOthers, Quit, CloseWindow, Undo, Redo, Cut, Copy, Paste, SelectAll,
  FullScreen, Minimize, Maximize, Separator,
};

// Modifier keys by their role; the port maps them (Command -> Ctrl on Linux).
struct Shortcut {
  bool command = false, shift = false, option = false, control = false;
  char key = 0;  // lower-case letter
  bool operator==(const Shortcut&) const = default;
};

struct AboutMetadata {
  std::optional<std::string> name, version, short_version, comments, copyright, license, website,
      website_label, credits;
  std::optional<std::vector<std::string>> authors;
};

struct MenuItem {
  std::string id;
  StandardAction action = StandardAction::Separator;
  std::string label;  // access-key markers already removed
  std::optional<Shortcut> shortcut;
  std::optional<AboutMetadata> about;  // only for About
};

struct Submenu {
  std::string id;
  std::string title;
  std::vector<MenuItem> items;
};

struct Menu {
  std::string id;
  std::vector<Submenu> submenus;
};

inline constexpr std::string_view kWindowMenuId = "__bridge_window_menu__";
inline constexpr std::string_view kHelpMenuId = "__bridge_help_menu__";

// Identifiers for menus and items: decimal text of a counter starting at 1.
class MenuIdCounter {
 public:
  std::string next() { return std::to_string(next_.fetch_add(1)); }
  static MenuIdCounter& process();  // the process-wide counter

 private:
  std::atomic<std::uint64_t> next_{1};
};

// The page sees every key first and an item's shortcut acts only when the page left the key alone;
// Quit is the exception, so a page can never keep the user from quitting.
bool acts_before_page(StandardAction action);

// "&&" becomes "&", every other "&" is dropped.
std::string strip_access_keys(std::string_view label);

// The default menu: application submenu, File, Edit, View, Window, Help. `app_name` is the name the
// system reports for the running app (may be empty).
Menu build_default_menu(std::string_view app_name, const config::PackageInfo& package,
                        const config::AppConfig& config, MenuIdCounter& ids = MenuIdCounter::process());

}  // namespace morvane::app
