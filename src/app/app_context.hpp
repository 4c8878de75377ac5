#pragma once
// Everything the app is built from, made once at start-up and never changed afterwards.

#include "bridge/access_table.hpp"
#include "config/app_config.hpp"
#include "config/window_icon.hpp"
#include "content/content_map.hpp"

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace morvane::app {

struct AppContext {
  config::AppConfig config;
  config::PackageInfo package;
  content::ContentMap assets;
  config::WindowIcon default_window_icon;
  bridge::AccessTable access;  // the compiled permission table
};

// The construction routine: takes only what tests may vary (the service address and the content).
std::expected<AppContext, std::string> build_app_context(std::string_view service_url,
                                                         std::span<const content::ContentEntry> content);

// Runs build_app_context on a thread of its own with an 8 MiB stack and waits for it.
// Fails when the thread cannot be started or the construction fails.
struct ContextThreadError {
  enum class Kind { ThreadStart, Construction } kind;
  std::string message;
};
std::expected<AppContext, ContextThreadError> build_app_context_on_thread(std::string_view service_url,
                                                                         std::span<const content::ContentEntry> content);

}  // namespace morvane::app
