#pragma once
// The Application configuration: every setting the app is built with, fixed at build time and
// read-only once built. Beside it stand the package information.

#include "config/semver.hpp"
#include "config/window_config.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::config {

struct SecurityConfig {
  std::optional<std::string> csp;
  std::optional<std::string> dev_csp;
  bool freeze_prototype = false;
  bool dangerous_disable_asset_csp_modification = false;
  bool asset_protocol_enabled = false;
  std::vector<std::string> asset_protocol_scope;
  std::string pattern = "brownfield";  // no isolation frame between page and bridge
  std::vector<nlohmann::json> capabilities;  // none written inline
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers: none
};

struct AppSettings {
  std::vector<WindowConfig> windows;
  std::optional<std::string> tray_icon;
  bool macos_private_api = false;
  bool with_global_script_library = false;
  bool enable_gtk_app_id = false;
  SecurityConfig security;
};

struct BuildConfig {
  std::string frontend_dist = "../dist";
  std::optional<std::string> dev_url;  // none: the local content root is always the content base
  std::optional<std::string> runner;
  std::optional<std::string> before_dev_command, before_build_command, before_bundle_command;
  std::optional<std::vector<std::string>> features;
  std::vector<std::string> additional_watch_folders;
  bool remove_unused_commands = false;
};

struct BundleConfig {
  bool active = true;
  std::string targets = "all";
  std::vector<std::string> icon = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                   "icons/icon.icns", "icons/icon.ico"};
  std::optional<std::string> publisher, homepage, copyright, license, license_file, category;
  std::optional<std::string> short_description, long_description;
  bool create_updater_artifacts = false;
  bool use_local_tools_dir = false;
  std::string macos_minimum_system_version = "10.13";
};

struct AppConfig {
  std::string product_name = "Morvane";
  std::string version = "1.0.0";
  std::string identifier = "com.veltrano.morvanechat";
  std::optional<std::string> main_binary_name;
  std::optional<std::string> schema;
  AppSettings app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> plugins;  // plug-in name -> its settings; empty here

  // A plug-in's settings, or JSON null when it has none.
  nlohmann::json plugin_settings(std::string_view name) const;
};

struct PackageInfo {
  std::string name = "Morvane";  // display name
  SemVer version;
  std::string authors = "Veltrano";
  std::string description = "Morvane 智能模型聚合平台 桌面客户端";
  std::string crate_name = "morvane-chat";
};

struct Configuration {
  AppConfig config;
  PackageInfo package;
};

// Builds the compiled configuration for a service address (an http(s) root URL ending in "/").
// Fails only when the address or the version text does not parse.
std::expected<Configuration, std::string> build_configuration(std::string_view service_url);

}  // namespace morvane::config
