#pragma once
// The application: start-up in a fixed order, the loop's event handling, and shutdown.

#include "app/app_context.hpp"
#include "app/plugin_registry.hpp"
#include "app/worker_pool.hpp"
#include "bridge/authorizer.hpp"
#include "bridge/channel_data_store.hpp"
#include "config/service_url.hpp"
#include "content/content_map.hpp"
#include "platform/platform.hpp"
#include "shell/platform_opener.hpp"
#include "webview/event_bus.hpp"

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
  // How addresses are handed to the desktop (tests use a stub opener).
  shell::PlatformOpener opener = shell::system_opener();
  // Registered after the app's own plug-ins (tests observe the app through them).
  std::vector<std::shared_ptr<bridge::Plugin>> extra_plugins;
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
  const std::string& service_url() const { return options_.service_url; }
  PluginRegistry& plugins() { return plugins_; }
  WorkerPool& workers();
  bridge::Authorizer& authorizer() { return *authorizer_; }
  webview::EventBus& events() { return *events_; }
  const std::shared_ptr<bridge::ChannelDataStore>& channel_data() const { return channel_data_; }
  bool exiting() const { return exiting_; }
  // This run's bridge key, for calls the app makes on behalf of a page's own action.
  const std::string& invoke_key() const { return invoke_key_; }

  // The window with this label, if it is open. Main thread only.
  AppWindow* window(const std::string& label);
  // Evaluates script in the web view with this label on the main thread; from any thread.
  void evaluate_in(std::string webview_label, std::string script);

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
  std::expected<void, std::string> register_plugin(std::shared_ptr<bridge::Plugin> plugin);
  void on_launched();
  std::expected<void, std::string> create_window(const config::WindowConfig& record);
  std::vector<std::string> page_scripts(const std::string& label) const;
  void window_destroyed(const std::string& label);
  void deliver(bridge::AppEvent event);
  void end_after_failure();  // the failure is already reported

  platform::Platform& platform_;
  AppOptions options_;
  std::string invoke_key_;
  std::optional<AppContext> context_;
  PluginRegistry plugins_;
  std::once_flag workers_started_;
  std::unique_ptr<WorkerPool> workers_;
  std::shared_ptr<webview::EventBus> events_;
  std::shared_ptr<bridge::ChannelDataStore> channel_data_ = std::make_shared<bridge::ChannelDataStore>();
  std::unique_ptr<bridge::Authorizer> authorizer_;
  std::map<std::string, std::unique_ptr<AppWindow>> windows_;
  int exit_status_ = 0;
  bool exiting_ = false;
};

}  // namespace morvane::app
