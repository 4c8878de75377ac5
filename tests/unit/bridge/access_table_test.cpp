/*
 * Tests the permission table: build_access_table for the app's own service address, and
 * expand_access_table on a small hand-built set of manifests. The first group checks which
 * commands are granted, to which window and origin, and that refused commands and near-miss
 * spellings have no entry. The second checks how capability permission names resolve through
 * groups across manifests, and that any name resolving to nothing fails the whole expansion.
 */
#include "bridge/access_table.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {
namespace {

// A plugin prefix with the bare command names under it, so long lists are written once per plugin.
struct CommandFamily {
  std::string prefix;
  std::vector<std::string> commands;
};

// Joins each prefix to each command, giving full names such as "plugin:shell|open"; a name listed
// twice collapses into one set entry.
std::set<std::string> names_of(const std::vector<CommandFamily>& families) {
  std::set<std::string> names;
  for (const auto& family : families)
    for (const auto& command : family.commands) names.insert(family.prefix + command);
  return names;
}

// Every command the default table must grant, built once in a function-local static and shared by
// the tests.
const std::set<std::string>& granted_names() {
  static const auto names = names_of({
      {"plugin:app|", {"bridge_version", "bundle_type", "identifier", "name", "register_listener", "remove_listener",
                       "supports_multiple_windows", "version"}},
      {"plugin:event|", {"emit", "emit_to", "listen", "unlisten"}},
      {"plugin:image|", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"plugin:menu|", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
                        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
                        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
                        "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
      {"plugin:path|", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                        "resolve_directory"}},
      {"plugin:resources|", {"close"}},
      {"plugin:shell|", {"open"}},
      {"plugin:tray|", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
                        "set_title", "set_tooltip", "set_visible"}},
      {"plugin:webview|", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"plugin:window|", {"activity_name", "available_monitors", "current_monitor", "cursor_position",
                          "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
                          "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
                          "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
                          "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
                          "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"}},
  });
  return names;
}

// Commands the manifests define that the default table must not grant; together with granted_names
// they must cover every command the manifests name.
const std::set<std::string>& refused_names() {
  static const auto names = names_of({
      {"plugin:app|", {"app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
                       "remove_data_store", "set_app_theme", "set_dock_visibility"}},
      {"plugin:webview|", {"clear_all_browsing_data", "create_webview", "create_webview_window", "print", "reparent",
                           "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus",
                           "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close",
                           "webview_hide", "webview_show"}},
      {"plugin:window|", {"center", "close", "create", "destroy", "hide", "maximize", "minimize",
                          "request_user_attention", "set_always_on_bottom", "set_always_on_top",
                          "set_background_color", "set_badge_count", "set_badge_label", "set_closable",
                          "set_content_protected", "set_cursor_grab", "set_cursor_icon", "set_cursor_position",
                          "set_cursor_visible", "set_decorations", "set_effects", "set_enabled", "set_focus",
                          "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
                          "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position",
                          "set_progress_bar", "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size",
                          "set_size_constraints", "set_skip_taskbar", "set_theme", "set_title",
                          "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
                          "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize"}},
      {"plugin:shell|", {"execute", "kill", "spawn", "stdin_write"}},
  });
  return names;
}

// The grant expected for local content: the window list "main", an empty second list and no remote
// URL.
const CommandGrant kLocalMainGrant{std::nullopt, {"main"}, {}, std::nullopt};

// Reports the build error as a test failure and falls back to an empty table, so the caller's
// expectations fail instead of dereferencing an error.
AccessTable app_table(std::string_view service_address = "http://127.0.0.1:8123/") {
  auto table = build_access_table(service_address);
  EXPECT_TRUE(table) << table.error();
  return table ? *table : AccessTable{};
}

TEST(AccessTable, GrantsExactlyTheDefaultCommandsToLocalContentInMain) {
  AccessTable table = app_table();
  // Guards the expected list itself: a name written twice would shrink the set below 93.
  ASSERT_EQ(granted_names().size(), 93u);

  std::set<std::string> allowed;
  for (const auto& [name, grants] : table.allowed) {
    allowed.insert(name);
    // Shell open is skipped because it carries a second, remote grant, checked in the next test.
    if (name == "plugin:shell|open") continue;
    EXPECT_EQ(grants, std::vector<CommandGrant>{kLocalMainGrant}) << name;
  }
  EXPECT_EQ(allowed, granted_names());
  EXPECT_TRUE(table.denied.empty());
  EXPECT_FALSE(table.app_manifest);
}

TEST(AccessTable, ServiceOriginMayOnlyOpenLinks) {
  AccessTable table = app_table();
  // The service address gains a trailing * so any path under it matches.
  CommandGrant remote_open{std::nullopt, {"main"}, {}, "http://127.0.0.1:8123/*"};
  EXPECT_EQ(table.allowed.at("plugin:shell|open"), (std::vector<CommandGrant>{kLocalMainGrant, remote_open}));

  // Only shell open may carry a remote_url; any other command granted to a remote origin fails
  // here.
  for (const auto& [name, grants] : table.allowed)
    for (const auto& grant : grants)
      if (grant.remote_url) {
        EXPECT_EQ(name, "plugin:shell|open");
      }

  // With another address the pattern follows that address, so it comes from the argument.
  EXPECT_EQ(app_table("https://chat.morvane.com/").allowed.at("plugin:shell|open").back().remote_url,
            "https://chat.morvane.com/*");
}

TEST(AccessTable, RefusedCommandsAndNearMissesHaveNoEntry) {
  AccessTable table = app_table();
  ASSERT_EQ(refused_names().size(), 75u);
  for (const auto& name : refused_names()) EXPECT_FALSE(table.allowed.contains(name)) << name;

  // Names that differ from a real grant by case, spaces, an extra or missing segment, a hyphen for
  // an underscore or a core: prefix must not match, so lookups are by exact text with no
  // normalising.
  for (std::string_view near_miss :
       {"plugin:Shell|open", "plugin:shell|Open", "PLUGIN:shell|open", "plugin:shell| open", "plugin:shell|open ",
        " plugin:shell|open", "plugin:shell |open", "plugin: shell|open", "plugin:shell|open|x", "plugin:shell",
        "plugin:window|is-visible", "plugin:core:window|title", "plugin:app|Version", "open", "version", ""})
    EXPECT_FALSE(table.allowed.contains(near_miss)) << near_miss;
}

TEST(AccessTable, ManifestsHoldAnAllowAndDenyPermissionPerCommand) {
  AccessTable table = app_table();
  // Commands each manifest defines; each gets one allow- and one deny- permission, so 168 commands
  // in all, matching 93 granted plus 75 refused.
  const std::map<std::string, std::size_t> command_counts = {
      {"core:app", 15}, {"core:event", 4}, {"core:image", 5},    {"core:menu", 22},   {"core:path", 8},
      {"core:resources", 1}, {"core:tray", 12}, {"core:webview", 18}, {"core:window", 78}, {"shell", 5}};

  // Eleven manifests: the ten counted above plus "core", which has no permissions of its own.
  ASSERT_EQ(table.manifests.size(), 11u);
  EXPECT_TRUE(table.manifests.at("core").permissions.empty());

  std::set<std::string> every_command;
  for (const auto& [key, commands] : command_counts) {
    const auto& manifest = table.manifests.at(key);
    ASSERT_TRUE(manifest.default_group) << key;
    EXPECT_EQ(manifest.default_group->identifier, "default");
    EXPECT_TRUE(manifest.groups.empty()) << key;
    EXPECT_EQ(manifest.permissions.size(), 2 * commands) << key;
    // Manifest keys keep a core: prefix that command names drop: "core:window" commands appear as
    // "plugin:window|...".
    std::string plugin = key.starts_with("core:") ? key.substr(5) : key;
    for (const auto& [id, permission] : manifest.permissions) {
      EXPECT_EQ(permission.identifier, id);
      bool allows = id.starts_with("allow-");
      const auto& named = allows ? permission.commands_allowed : permission.commands_denied;
      const auto& other = allows ? permission.commands_denied : permission.commands_allowed;
      ASSERT_EQ(named.size(), 1u) << id;
      EXPECT_TRUE(other.empty()) << id;
      // Permission ids are the command name in kebab case: command set_title gives allow-set-title
      // and deny-set-title.
      std::string kebab = named[0];
      std::ranges::replace(kebab, '_', '-');
      EXPECT_EQ(id, (allows ? "allow-" : "deny-") + kebab);
      every_command.insert("plugin:" + plugin + "|" + named[0]);
    }
  }

  // Every command a permission names must be either granted or refused, with none left over.
  std::set<std::string> granted_and_refused = granted_names();
  granted_and_refused.insert(refused_names().begin(), refused_names().end());
  EXPECT_EQ(every_command, granted_and_refused);
}

TEST(AccessTable, RefusesAServiceAddressWithoutHost) {
  // Text without a host cannot yield a remote URL pattern, so the whole build fails.
  EXPECT_FALSE(build_access_table("not an address"));
}

// The expansion itself, on a small set of manifests.
PermissionManifests fixture_manifests() {
  // The core default group pulls in a's default group and b's extra group by "manifest:group"
  // names; deny-x is reached only when a capability names it directly.
  PermissionManifests manifests;
  manifests["core"].default_group = PermissionGroup{"default", "", {"core:a:default", "b:extra"}};
  auto& a = manifests["core:a"];
  a.permissions["allow-x"] = {"allow-x", {"x"}, {}};
  a.permissions["allow-y-z"] = {"allow-y-z", {"y_z"}, {}};
  a.permissions["deny-x"] = {"deny-x", {}, {"x"}};
  a.default_group = PermissionGroup{"default", "", {"allow-x", "allow-y-z"}};
  auto& b = manifests["b"];
  b.permissions["allow-w"] = {"allow-w", {"w"}, {}};
  b.groups["extra"] = PermissionGroup{"extra", "", {"allow-w"}};
  // b's own default is empty, so allow-w is reached only through the extra group.
  b.default_group = PermissionGroup{"default", "", {}};
  return manifests;
}

TEST(AccessTableExpansion, ExpandsNestedGroupsAcrossManifests) {
  // Tracing: core:default leads to core:a:default, giving allow-x and allow-y-z (commands x and
  // y_z), and to b:extra, giving allow-w (command w); core:a:deny-x adds x to the denied map.
  WindowCapability capability{{"w*"}, {"v"}, true, {"https://h/*"}, {"core:default", "core:a:deny-x"}};
  auto table = expand_access_table(fixture_manifests(), {capability});
  ASSERT_TRUE(table) << table.error();

  CommandGrant local{std::nullopt, {"w*"}, {"v"}, std::nullopt};
  CommandGrant remote{std::nullopt, {"w*"}, {"v"}, "https://h/*"};
  std::vector<CommandGrant> both{local, remote};
  EXPECT_EQ(table->allowed, (CommandGrants{{"plugin:a|x", both}, {"plugin:a|y_z", both}, {"plugin:b|w", both}}));
  EXPECT_EQ(table->denied, (CommandGrants{{"plugin:a|x", both}}));
  // The manifests are kept in the table: core, core:a and b.
  EXPECT_EQ(table->manifests.size(), 3u);
}

// Reversing core's default members changes the order groups are expanded in, but the allowed map
// must come out equal.
TEST(AccessTableExpansion, GroupOrderDoesNotChangeTheTable) {
  WindowCapability capability{{"main"}, {}, true, {}, {"core:default"}};
  auto reordered = fixture_manifests();
  auto& members = reordered["core"].default_group->members;
  std::ranges::reverse(members);
  EXPECT_EQ(expand_access_table(fixture_manifests(), {capability})->allowed,
            expand_access_table(reordered, {capability})->allowed);
}

TEST(AccessTableExpansion, FailsOnWhatNamesNothing) {
  auto looping = fixture_manifests();
  // b's extra group now lists itself, so expanding it would never end unless the cycle is
  // detected.
  looping["b"].groups["extra"].members.push_back("b:extra");

  struct Case {
    PermissionManifests manifests;
    WindowCapability capability;
  };
  // Each case must fail: an unknown permission in a known manifest, an unknown manifest, a name
  // without the colon, a remote address that is not a pattern, and a group that includes itself.
  const Case cases[] = {
      {fixture_manifests(), {{"main"}, {}, true, {}, {"core:a:allow-nothing"}}},
      {fixture_manifests(), {{"main"}, {}, true, {}, {"nowhere:default"}}},
      {fixture_manifests(), {{"main"}, {}, true, {}, {"no-colon"}}},
      {fixture_manifests(), {{"main"}, {}, false, {"not a pattern"}, {"b:allow-w"}}},
      {looping, {{"main"}, {}, true, {}, {"b:extra"}}},
  };
  // The streamed permission name labels which case failed in the output.
  for (const auto& c : cases)
    EXPECT_FALSE(expand_access_table(c.manifests, {c.capability})) << c.capability.permissions[0];
}

}  // namespace
}  // namespace morvane::bridge
