#pragma once
// The application: start-up in a fixed order, the loop's event handling, and shutdown.

#include "app/app_context.hpp"
#include "app/plugin_registry.hpp"
#include "app/worker_pool.hpp"
#include "config/service_url.hpp"
#include "content/content_map.hpp"
#include "platform/platform.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::app {

class AppWindow;

// What may differ between the shipped app and a test: nothing the shipped executable exposes.
struct AppOptions {
  std::string service_url = std::string(config::kServiceUrl);
  std::span<const content::ContentEntry> content = content::embedded_content();
  // Registered after the app's own plug-ins (tests observe the app through them).
  std::vector<std::shared_ptr<Plugin>> extra_plugins;
  // Runs on the main thread once the configured windows exist (tests drive the app from here).
  std::function<void(class Application&)> on_ready;
};

class Application {
 public:
  // Start-up, loop and shutdown. Returns the process exit status: 0 after the last window closed or
  // Quit, 101 after an unrecoverable error (already reported on standard error).
  static int run(platform::Platform& platform, AppOptions options = {});

  platform::Platform& platform() { return platform_; }
  const AppContext& context() const { return *context_; }
  const std::string& invoke_key() const { return invoke_key_; }
  PluginRegistry& plugins() { return plugins_; }
  WorkerPool& workers();

  // The window with this label, if it is open. Main thread only.
  AppWindow* window(const std::string& label);

  const std::string& service_url() const { return options_.service_url; }
  bool exiting() const { return exiting_; }

  // Ends the loop: plug-ins get Exit, then run() returns `status`.
  void exit(int status);
  // Ends the loop after an unrecoverable error (reported here).
  void fail(std::string_view message, std::source_location where = std::source_location::current());

  // Runs `task` on the main thread; errors escaping it end the app with status 101.
  void post_to_main(std::function<void()> task);

 private:
  friend class AppWindow;
  Application(platform::Platform& platform, AppOptions options, std::string invoke_key);

  std::expected<void, std::string> build(AppContext context);
  void on_launched();
  std::expected<void, std::string> create_window(const config::WindowConfig& record);
  void window_destroyed(const std::string& label);
  void deliver(AppEvent event);

  platform::Platform& platform_;
  AppOptions options_;
  std::string invoke_key_;
  std::optional<AppContext> context_;
  PluginRegistry plugins_;
  std::once_flag workers_started_;
  std::unique_ptr<WorkerPool> workers_;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  bool setup_done_ = false;
  int exit_status_ = 0;
  bool exiting_ = false;
};

}  // namespace morvane::app
