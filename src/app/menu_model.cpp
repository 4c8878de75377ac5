/*
 * Builds the default application menu as plain data. A fixed table gives each standard action its
 * label, its shortcut and whether the label ends with the app's name. Labels have their access-key
 * markers removed. Each item and submenu takes the next decimal id from a counter, except the
 * Window and Help submenus, which have fixed ids. The ids are drawn in the order the parts are
 * built, not the order they are shown.
 */
#include "app/menu_model.hpp"

#include "config/app_config.hpp"

namespace morvane::app {
namespace {

struct ActionInfo {
  std::string_view label;
  std::optional<Shortcut> shortcut;
  // For example, "Quit" becomes "Quit Morvane" when the app's name is "Morvane".
  bool names_app = false;  // label is the word, a space and the application name
};

// The switch names every enumerator; the trailing return gives an empty label and no shortcut for
// a value outside them.
ActionInfo info(StandardAction action) {
  using A = StandardAction;
  // Command is always held, along with the key and any of the optional modifiers.
  const auto cmd = [](char key, bool shift = false, bool option = false, bool control = false) {
    return Shortcut{true, shift, option, control, key};
  };
  switch (action) {
    case A::About: return {"About", std::nullopt, true};
    case A::Services: return {"Services", std::nullopt};
    case A::Hide: return {"Hide", cmd('h'), true};
    case A::HideOthers: return {"Hide Others", cmd('h', false, true)};
    case A::Quit: return {"Quit", cmd('q'), true};
    // The "&" markers are access keys and are removed later by strip_access_keys, so this label
    // shows as "Close Window".
    case A::CloseWindow: return {"C&lose Window", cmd('w')};
    case A::Undo: return {"Undo", cmd('z')};
    case A::Redo: return {"Redo", cmd('z', true)};
    case A::Cut: return {"Cu&t", cmd('x')};
    case A::Copy: return {"&Copy", cmd('c')};
    case A::Paste: return {"&Paste", cmd('v')};
    case A::SelectAll: return {"Select &All", cmd('a')};
    // Command+Control+F, which differs from the find shortcut, Command+F without Control, so the
    // two keys never clash.
    case A::FullScreen: return {"Toggle Full Screen", cmd('f', false, false, true)};
    case A::Minimize: return {"&Minimize", cmd('m')};
    case A::Maximize: return {"Zoom", std::nullopt};
    case A::Separator: return {"", std::nullopt};
  }
  return {};
}

// Trims spaces, tabs, CR and LF at both ends; text made only of these becomes empty. This turns
// "About " into "About" when app_name is empty.
std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == text.npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// A function-local static is created once, on first use, and its creation is thread-safe, so every
// menu built with the default counter gets ids that are unique within the process.
MenuIdCounter& MenuIdCounter::process() {
  static MenuIdCounter counter;
  return counter;
}

bool acts_before_page(StandardAction action) { return action == StandardAction::Quit; }

// Example: "a&&b&c" becomes "a&bc". A lone "&" at the end is dropped.
std::string strip_access_keys(std::string_view label) {
  std::string out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] != '&') {
      out += label[i];
    } else if (i + 1 < label.size() && label[i + 1] == '&') {
      out += '&';
      ++i;
    }
  }
  return out;
}

Menu build_default_menu(std::string_view app_name, const config::PackageInfo& package,
                        const config::AppConfig& config, MenuIdCounter& ids) {
  // Every item takes a fresh id, separators included.
  const auto item = [&](StandardAction action) {
    const auto about = info(action);
    MenuItem out;
    out.id = ids.next();
    out.action = action;
    out.label = strip_access_keys(about.names_app ? trim(std::string(about.label) + " " + std::string(app_name))
                                                  : std::string(about.label));
    out.shortcut = about.shortcut;
    return out;
  };
  // An empty id means the submenu takes the counter's next value; a given id leaves the counter
  // unchanged.
  const auto submenu = [&](std::string title, std::vector<MenuItem> items, std::string id = {}) {
    return Submenu{id.empty() ? ids.next() : std::move(id), std::move(title), std::move(items)};
  };
  using A = StandardAction;

  // Built first, so with a fresh counter the four Window items get ids 1 to 4, before any item in
  // the application submenu.
  auto window = submenu("Window", {item(A::Minimize), item(A::Maximize), item(A::Separator), item(A::CloseWindow)},
                        std::string(kWindowMenuId));
  auto help = submenu("Help", {}, std::string(kHelpMenuId));

  auto about = item(A::About);
  about.about = AboutMetadata{};
  about.about->name = package.name;
  about.about->version = package.version.to_string();
  about.about->copyright = config.bundle.copyright;
  if (config.bundle.publisher) about.about->authors = std::vector{*config.bundle.publisher};
  std::vector<MenuItem> app_items;
  app_items.push_back(std::move(about));
  for (auto action : {A::Separator, A::Services, A::Separator, A::Hide, A::HideOthers, A::Separator, A::Quit})
    app_items.push_back(item(action));
  // The submenu is titled with the package name, not with app_name.
  auto application = submenu(package.name, std::move(app_items));

  auto file = submenu("File", {item(A::CloseWindow)});
  auto edit = submenu("Edit", {item(A::Undo), item(A::Redo), item(A::Separator), item(A::Cut), item(A::Copy),
                               item(A::Paste), item(A::SelectAll)});
  auto view = submenu("View", {item(A::FullScreen)});

  Menu menu;
  menu.submenus = {std::move(application), std::move(file), std::move(edit), std::move(view), std::move(window),
                   std::move(help)};
  // Taken last. With a fresh counter the items and submenus use ids 1 to 25, so the menu gets 26.
  menu.id = ids.next();
  return menu;
}

}  // namespace morvane::app
