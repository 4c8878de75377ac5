#include "config/app_config.hpp"
#include "config/window_icon.hpp"

#include <gtest/gtest.h>

namespace morvane::config {
namespace {

TEST(AppConfig, HoldsTheCompiledIdentityAndOneMainWindow) {
  const auto built = build_configuration("https://chat.morvane.com/");
  ASSERT_TRUE(built) << built.error();
  const auto& config = built->config;
  EXPECT_EQ(config.product_name, "Morvane");
  EXPECT_EQ(config.version, "1.0.0");
  EXPECT_EQ(config.identifier, "com.veltrano.morvanechat");
  ASSERT_EQ(config.app.windows.size(), 1u);
  EXPECT_EQ(config.app.windows[0].label, "main");
  EXPECT_EQ(config.app.windows[0].title, config.product_name);
  EXPECT_FALSE(config.app.security.csp);
  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_EQ(config.app.security.pattern, "brownfield");
  EXPECT_TRUE(config.app.security.headers.empty());
  EXPECT_FALSE(config.build.dev_url);
  EXPECT_FALSE(config.bundle.copyright);
  EXPECT_FALSE(config.bundle.publisher);
  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
}

TEST(AppConfig, PluginSettingsAreNullForEveryName) {
  const auto built = build_configuration("https://chat.morvane.com/");
  ASSERT_TRUE(built);
  for (const char* name : {"shell", "event", "", "anything"}) EXPECT_TRUE(built->config.plugin_settings(name).is_null());
}

TEST(AppConfig, PackageVersionIsSemanticOneZeroZero) {
  const auto built = build_configuration("https://chat.morvane.com/");
  ASSERT_TRUE(built);
  EXPECT_EQ(built->package.version, (SemVer{1, 0, 0, "", ""}));
  EXPECT_EQ(built->package.version.to_string(), "1.0.0");
  EXPECT_EQ(built->package.name, "Morvane");
  EXPECT_EQ(built->package.authors, "Veltrano");
  EXPECT_EQ(built->package.crate_name, "morvane-chat");
}

TEST(AppConfig, MainWindowRecord) {
  const auto window = main_window_config("http://127.0.0.1:8790/");
  EXPECT_EQ(window.url.kind, WindowUrl::Kind::External);
  EXPECT_EQ(window.url.value, "http://127.0.0.1:8790/");
  EXPECT_EQ(window.width, 1280.0);
  EXPECT_EQ(window.height, 860.0);
  EXPECT_EQ(window.min_width, 420.0);
  EXPECT_EQ(window.min_height, 600.0);
  EXPECT_FALSE(window.max_width);
  EXPECT_FALSE(window.max_height);
  EXPECT_TRUE(window.center && window.resizable && window.decorations && window.visible && window.focus);
  EXPECT_TRUE(window.drag_drop_enabled);
  EXPECT_FALSE(window.incognito || window.zoom_hotkeys_enabled || window.transparent || window.fullscreen);
  EXPECT_FALSE(window.devtools);
  EXPECT_FALSE(window.x || window.y || window.user_agent);
}

TEST(AppConfig, RefusesAddressesThatAreNotHttpRoots) {
  for (const char* address : {"ftp://chat.morvane.com/", "https://chat.morvane.com", "https://chat.morvane.com/x/",
                              "https://chat.morvane.com/?q=1", "not a url", "https:///"})
    EXPECT_FALSE(build_configuration(address)) << address;
  EXPECT_TRUE(build_configuration("http://127.0.0.1:8790/"));
}

TEST(SemVer, ParsesAndRefuses) {
  const auto full = SemVer::parse("2.10.3-beta.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(*full, (SemVer{2, 10, 3, "beta.1", "build.5"}));
  EXPECT_EQ(full->to_string(), "2.10.3-beta.1+build.5");
  for (const char* bad : {"1.0", "1.0.0.0", "01.0.0", "1.x.0", "", "1.0.0-", "1.0.0+"}) EXPECT_FALSE(SemVer::parse(bad)) << bad;
}

TEST(WindowIcon, IsThirtyTwoSquareRgba) {
  const auto icon = default_window_icon();
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  EXPECT_EQ(icon.rgba.size(), 4096u);
}

}  // namespace
}  // namespace morvane::config
