/*
 * Tests the default application menu built from the app's configuration: the order and labels of
 * its six submenus, how item identifiers are drawn from a shared MenuIdCounter, the keyboard
 * shortcuts, the About metadata, and how access-key ampersands are stripped from labels. Each test
 * builds through build, which hands the configuration's package and config data to
 * build_default_menu.
 */
#include "app/menu_model.hpp"
#include "config/app_config.hpp"

#include <gtest/gtest.h>

#include <set>

namespace morvane::app {
namespace {

using A = StandardAction;

// The counter is taken by reference, so two calls with one counter continue the numbering where
// the first call stopped instead of starting over.
Menu build(std::string_view app_name, MenuIdCounter& ids) {
  const auto built = config::build_configuration("https://chat.morvane.com/");
  return build_default_menu(app_name, built->package, built->config, ids);
}

// Reduces a submenu to (action, label) pairs so a whole submenu can be compared in one
// expectation, leaving identifiers and shortcuts to other tests.
std::vector<std::pair<A, std::string>> items(const Submenu& submenu) {
  std::vector<std::pair<A, std::string>> out;
  for (const auto& item : submenu.items) out.emplace_back(item.action, item.label);
  return out;
}

TEST(MenuModel, SubmenusItemsAndLabelsInOrder) {
  MenuIdCounter ids;
  const auto menu = build("Morvane", ids);
  ASSERT_EQ(menu.submenus.size(), 6u);
  const std::vector<std::string> titles{"Morvane", "File", "Edit", "View", "Window", "Help"};
  for (size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(menu.submenus[i].title, titles[i]);

  using Items = std::vector<std::pair<A, std::string>>;
  // The application submenu takes its title and the About, Hide and Quit labels from the name
  // passed to build.
  EXPECT_EQ(items(menu.submenus[0]), (Items{{A::About, "About Morvane"}, {A::Separator, ""}, {A::Services, "Services"},
                                            {A::Separator, ""}, {A::Hide, "Hide Morvane"}, {A::HideOthers, "Hide Others"},
                                            {A::Separator, ""}, {A::Quit, "Quit Morvane"}}));
  EXPECT_EQ(items(menu.submenus[1]), (Items{{A::CloseWindow, "Close Window"}}));
  EXPECT_EQ(items(menu.submenus[2]), (Items{{A::Undo, "Undo"}, {A::Redo, "Redo"}, {A::Separator, ""}, {A::Cut, "Cut"},
                                            {A::Copy, "Copy"}, {A::Paste, "Paste"}, {A::SelectAll, "Select All"}}));
  EXPECT_EQ(items(menu.submenus[3]), (Items{{A::FullScreen, "Toggle Full Screen"}}));
  EXPECT_EQ(items(menu.submenus[4]), (Items{{A::Minimize, "Minimize"}, {A::Maximize, "Zoom"}, {A::Separator, ""},
                                            {A::CloseWindow, "Close Window"}}));
  EXPECT_TRUE(menu.submenus[5].items.empty());
}

TEST(MenuModel, IdentifiersCountFromOneWithTwoFixedOnes) {
  MenuIdCounter ids;
  const auto menu = build("Morvane", ids);
  EXPECT_EQ(menu.submenus[4].id, kWindowMenuId);
  EXPECT_EQ(menu.submenus[5].id, kHelpMenuId);
  // The Window submenu's items are created first.
  EXPECT_EQ(menu.submenus[4].items[0].id, "1");
  EXPECT_EQ(menu.submenus[4].items[3].id, "4");
  // Window has four items, so they take 1 to 4, and the first application item follows with 5.
  EXPECT_EQ(menu.submenus[0].items[0].id, "5");
  // Counts the menu, every submenu and every item, then compares with the distinct identifiers
  // seen; a duplicate would leave the set smaller than count.
  std::set<std::string> seen{menu.id};
  size_t count = 1;
  for (const auto& submenu : menu.submenus) {
    seen.insert(submenu.id);
    ++count;
    for (const auto& item : submenu.items) {
      seen.insert(item.id);
      ++count;
    }
  }
  EXPECT_EQ(seen.size(), count);  // every identifier is unique
  // The test expects the counter to have issued every identifier except the two fixed ones, so
  // count - 2 were drawn and the second build's first Window item gets the next number.
  EXPECT_EQ(build("Morvane", ids).submenus[4].items[0].id, std::to_string(count - 2 + 1));  // the counter goes on
}

TEST(MenuModel, Shortcuts) {
  MenuIdCounter ids;
  const auto menu = build("Morvane", ids);
  const auto shortcut = [&](size_t submenu, size_t item) { return menu.submenus[submenu].items[item].shortcut; };
  // Items sharing a key are told apart only by the flags: Hide and Hide Others both use 'h', and
  // Undo and Redo both use 'z'.
  EXPECT_EQ(shortcut(0, 4), (Shortcut{true, false, false, false, 'h'}));
  EXPECT_EQ(shortcut(0, 5), (Shortcut{true, false, true, false, 'h'}));
  EXPECT_EQ(shortcut(0, 7), (Shortcut{true, false, false, false, 'q'}));
  EXPECT_EQ(shortcut(1, 0), (Shortcut{true, false, false, false, 'w'}));
  EXPECT_EQ(shortcut(2, 0), (Shortcut{true, false, false, false, 'z'}));
  EXPECT_EQ(shortcut(2, 1), (Shortcut{true, true, false, false, 'z'}));
  EXPECT_EQ(shortcut(2, 6), (Shortcut{true, false, false, false, 'a'}));
  EXPECT_EQ(shortcut(3, 0), (Shortcut{true, false, false, true, 'f'}));
  EXPECT_EQ(shortcut(4, 0), (Shortcut{true, false, false, false, 'm'}));
  EXPECT_FALSE(shortcut(4, 1));  // Zoom has none
  // A missing shortcut tests false, as for About.
  EXPECT_FALSE(shortcut(0, 0));
}

TEST(MenuModel, AboutMetadataAndEmptyApplicationName) {
  MenuIdCounter ids;
  // With an empty name the labels lose the name and keep no trailing space, while the About
  // metadata still carries "Morvane", so it does not come from the name passed in.
  const auto menu = build("", ids);
  EXPECT_EQ(menu.submenus[0].items[0].label, "About");
  EXPECT_EQ(menu.submenus[0].items[4].label, "Hide");
  EXPECT_EQ(menu.submenus[0].items[7].label, "Quit");
  const auto& about = menu.submenus[0].items[0].about;
  ASSERT_TRUE(about);
  EXPECT_EQ(about->name, "Morvane");
  EXPECT_EQ(about->version, "1.0.0");
  EXPECT_FALSE(about->copyright);
  EXPECT_FALSE(about->authors);
}

TEST(MenuModel, AccessKeyMarkers) {
  // A single ampersand is dropped, a doubled one becomes a literal ampersand, and a trailing one
  // with nothing after it is dropped; "&&&x" becomes "&" then "x", giving "&x".
  const std::pair<const char*, const char*> cases[] = {
      {"C&lose Window", "Close Window"}, {"Select &All", "Select All"}, {"Salt && Pepper", "Salt & Pepper"},
      {"&&&x", "&x"}, {"trailing&", "trailing"}, {"", ""}};
  for (const auto& [raw, shown] : cases) EXPECT_EQ(strip_access_keys(raw), shown) << raw;
}

}  // namespace
}  // namespace morvane::app
