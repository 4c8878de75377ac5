/*
 * Runs the app from start to end. run() makes the invoke key, builds the context on its own
 * thread, registers and sets up the plug-ins and the authorizer, claims single-instance status and
 * then hands control to the platform loop, whose callbacks create the configured windows, answer
 * quit requests and report failures. The windows belong to the main thread, and work from other
 * threads reaches it through post_to_main(), which turns a thrown std::exception into a fatal
 * exit. After the loop, plug-ins receive the Exit event, then the windows are released, then the
 * worker pool is destroyed.
 */
#include "app/application.hpp"

#include "app/app_window.hpp"
#include "app/fatal_error.hpp"
#include "app/invoke_key.hpp"
#include "app/menu_model.hpp"
#include "app/single_instance.hpp"
#include "app/window_geometry.hpp"
#include "bridge/bridge_scripts.hpp"
#include "bridge/channel_plugin.hpp"
#include "shell/shell_plugin.hpp"
#include "webview/core_plugins.hpp"
#include "webview/window_control.hpp"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace morvane::app {
namespace {

// The "window" plug-in's requests, carried out on the main thread.
class AppWindowControl final : public webview::WindowControl {
 public:
  // Requests arrive off the main thread, so the window is looked up by label inside the posted
  // task, and a window closed in the meantime is skipped.
  explicit AppWindowControl(Application& app) : app_(app) {}
  void toggle_maximize(std::string_view label) override {
    app_.post_to_main([this, label = std::string(label)] {
      if (AppWindow* window = app_.window(label)) window->native()->toggle_maximize();
    });
  }

 private:
  Application& app_;
};

// Plug-in scripts run in a function scope of their own, so their names stay out of the page.
std::string in_own_scope(std::string_view script) { return "(function () {\n" + std::string(script) + "\n})();\n"; }

}  // namespace

Application::Application(platform::Platform& platform, AppOptions options, std::string invoke_key)
    : platform_(platform), options_(std::move(options)), invoke_key_(std::move(invoke_key)) {}

// Every failure before the loop returns kFatalExitStatus without entering it.
int Application::run(platform::Platform& platform, AppOptions options) {
  auto key = generate_invoke_key();
  if (!key) {
    report_fatal("the operating system's random source returned an error: " + key.error());
    return kFatalExitStatus;
  }
  Application app(platform, std::move(options), std::move(*key));
  // Added with the options' opener before the context exists; build() finds it again by the name
  // "shell" to run its setup.
  app.plugins_.add(std::make_shared<shell::ShellPlugin>(app.options_.opener));  // set up in build()

  auto context = build_app_context_on_thread(app.options_.service_url, app.options_.content);
  if (!context) {
    // A failed thread start is reported here. A failed construction was already reported by the
    // context thread, so only a short line is printed.
    if (context.error().kind == ContextThreadError::Kind::ThreadStart) {
      report_fatal("unable to create thread with 8MiB stack: " + context.error().message);
    } else {
      std::fputs("the generated application context failed during creation\n", stderr);
    }
    return kFatalExitStatus;
  }

  if (auto built = app.build(std::move(*context)); !built) {
    report_fatal("error while running Morvane desktop app: " + built.error());
    return kFatalExitStatus;
  }

  // A second launch brings the running app's window forward and ends; it never opens the data
  // folder the running one uses.
  const char* runtime_folder = std::getenv("XDG_RUNTIME_DIR");
  // With XDG_RUNTIME_DIR unset, an empty string is passed instead.
  auto instance = SingleInstance::claim(platform.data_folder(), runtime_folder ? runtime_folder : "");
  if (!instance) {
    report_fatal("error while running Morvane desktop app: " + instance.error());
    return kFatalExitStatus;
  }
  // A later instance ends here with status 0, before any window is created.
  if (!instance->first()) return 0;
  // When the knock descriptor becomes readable and take_knocks() reports a knock, every window
  // with a native side is presented.
  if (instance->knock_fd() >= 0)
    platform.watch_readable(instance->knock_fd(), [&app, &instance] {
      if (!instance->take_knocks()) return;
      for (const auto& [label, window] : app.windows_)
        if (window->native()) window->native()->present();
    });

  // Returns when the platform loop ends; the cleanup below then runs in its fixed order.
  platform.run({
      .launched = [&app] { app.on_launched(); },
      .quit_requested = [&app] { app.exit(0); },
      .failed = [&app](std::string message) { app.fail(message); },
      .display_lost =
          [&app](std::string message) {
            // Reports the lost display and delivers Exit to the plug-ins before the platform ends
            // with the fatal status.
            report_fatal(message);
            app.deliver(bridge::AppEvent::Exit);  // the shell plug-in still ends the programs it started
            return kFatalExitStatus;
          },
  });

  app.deliver(bridge::AppEvent::Exit);
  app.windows_.clear();  // releases every window, web view and what they hold for pages
  app.workers_.reset();  // lets running commands finish
  return app.exit_status_;
}

// Order matters: the context is stored first because register_plugin() reads plug-in settings from
// it, the platform is initialized before the menu is set, the event bus exists before the core
// plug-ins that take it, and the authorizer is built last, resolving plug-in names through the
// registry. The first failure returns its error and the remaining steps do not run.
std::expected<void, std::string> Application::build(AppContext context) {
  context_.emplace(std::move(context));
  if (auto ready = platform_.init(context_->config.product_name, context_->config.identifier); !ready) return ready;
  platform_.set_menu(build_default_menu(platform_.application_name(), context_->package, context_->config));

  // The bus evaluates scripts through evaluate_in(), so every evaluation it triggers runs on the
  // main thread.
  events_ = std::make_shared<webview::EventBus>(
      [this](std::string label, std::string script) { evaluate_in(std::move(label), std::move(script)); });
  for (auto& plugin : webview::core_plugins(events_, std::make_shared<AppWindowControl>(*this)))
    if (auto registered = register_plugin(std::move(plugin)); !registered) return registered;
  if (auto registered = register_plugin(std::make_shared<bridge::ChannelPlugin>(channel_data_)); !registered)
    return registered;
  for (auto& plugin : options_.extra_plugins)
    if (auto registered = register_plugin(plugin); !registered) return registered;

  // The shell plug-in was registered first, before the context existed; its setup runs now.
  const auto shell = plugins_.find("shell");
  if (auto done = shell->setup(context_->config.plugin_settings("shell")); !done)
    return std::unexpected("failed to initialize plugin `shell`: " + done.error());

  authorizer_ = std::make_unique<bridge::Authorizer>(
      context_->access, invoke_key_, [this](std::function<void()> task) { workers().post(std::move(task)); },
      [this](std::string_view name) { return plugins_.find(name); });
  return {};
}

// Setup runs before the plug-in joins the registry, so a plug-in that fails is never added; the
// error reads, for example, "failed to initialize plugin `shell`: <reason>".
std::expected<void, std::string> Application::register_plugin(std::shared_ptr<bridge::Plugin> plugin) {
  if (auto done = plugin->setup(context_->config.plugin_settings(plugin->name())); !done)
    return std::unexpected("failed to initialize plugin `" + std::string(plugin->name()) + "`: " + done.error());
  plugins_.add(std::move(plugin));
  return {};
}

// Records with create unset are skipped. The first window that fails ends the app through fail(),
// and then Ready is not delivered and on_ready is not called.
void Application::on_launched() {
  if (exiting_) return;  // asked to end (a signal) before the loop first ran
  for (const auto& record : context_->config.app.windows) {
    if (!record.create) continue;
    if (auto created = create_window(record); !created) {
      fail("Failed to setup app: " + created.error());
      return;
    }
  }
  deliver(bridge::AppEvent::Ready);
  if (options_.on_ready) options_.on_ready(*this);
}

// The bridge scripts come first, followed by each plug-in's non-empty page script, in registry
// order, each wrapped in a scope of its own.
std::vector<std::string> Application::page_scripts(const std::string& label) const {
  auto scripts = bridge::bridge_scripts({.invoke_key = invoke_key_,
                                         .window_label = label,
                                         .webview_label = label,
                                         .freeze_prototype = context_->config.app.security.freeze_prototype});
  for (const auto& plugin : plugins_.all())
    if (const auto script = plugin->page_script(); !script.empty()) scripts.push_back(in_own_scope(script));
  return scripts;
}

// Explicit x and y win over center; with neither set, no position function is given and the
// platform places the window. The centred position uses the size passed at call time and the
// primary monitor as it was when create_window ran.
std::expected<void, std::string> Application::create_window(const config::WindowConfig& record) {
  platform::WindowSpec spec;
  spec.record = record;
  spec.icon = context_->default_window_icon;
  spec.schemes = {"bridge", "ipc"};
  spec.scripts = page_scripts(record.label);
  if (record.x && record.y) {
    spec.position = [x = *record.x, y = *record.y](double, double) { return LogicalPosition{x, y}; };
  } else if (record.center) {
    // The whole window is centred, including what the port draws around the page.
    spec.position = [monitor = platform_.primary_monitor()](double width, double height) {
      return std::optional(centered_position(width, height, monitor.work_area, monitor.scale));
    };
  }
  // The AppWindow exists before its native window because the platform receives it as the client.
  // On failure it is destroyed and the map is left unchanged.
  auto window = std::make_unique<AppWindow>(*this, record.label, record.url.value);
  auto native = platform_.create_window(std::move(spec), *window);
  if (!native) return std::unexpected(native.error());
  window->attach(std::move(*native));
  // A second window with the same label replaces and destroys the earlier entry.
  windows_[record.label] = std::move(window);
  return {};
}

AppWindow* Application::window(const std::string& label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

// Evaluation is always posted to the main thread; if the window or its native side is gone by
// then, the script is dropped.
void Application::evaluate_in(std::string webview_label, std::string script) {
  post_to_main([this, label = std::move(webview_label), script = std::move(script)] {
    if (AppWindow* window = this->window(label); window && window->native()) window->native()->evaluate_script(script);
  });
}

void Application::window_destroyed(const std::string& label) {
  // The native window is already gone; drop our side on a later iteration, outside its callback.
  platform_.post([this, label] {
    windows_.erase(label);
    // Removing the last window ends the app with status 0.
    if (windows_.empty()) exit(0);
  });
}

// Only the first call sets the status and asks the platform to quit; for example, exit(3) followed
// by exit(0) still ends with 3.
void Application::exit(int status) {
  if (exiting_) return;
  exiting_ = true;
  exit_status_ = status;
  platform_.quit();
}

void Application::fail(std::string_view message, std::source_location where) {
  report_fatal(message, where);
  end_after_failure();
}

// Clearing the flag lets the exit() below run again, replacing any earlier status and calling the
// platform's quit a second time.
void Application::end_after_failure() {
  exiting_ = false;  // a failure while ending still ends with the failure status
  exit(kFatalExitStatus);
}

// A task that throws a std::exception ends the app through fail(), with the exception's message as
// the report.
void Application::post_to_main(std::function<void()> task) {
  platform_.post([this, task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& error) {
      fail(error.what());
    }
  });
}

// The pool is created on first use, once even when called from several threads. A worker's fatal
// report is followed by end_after_failure() on the main thread.
WorkerPool& Application::workers() {
  std::call_once(workers_started_, [this] {
    workers_ = std::make_unique<WorkerPool>([this](std::string message) {
      report_fatal(message);  // names the worker's thread
      platform_.post([this] { end_after_failure(); });
    });
  });
  return *workers_;
}

// Plug-ins receive the event in registry order, starting with the shell plug-in added in run().
void Application::deliver(bridge::AppEvent event) {
  for (const auto& plugin : plugins_.all()) plugin->on_event(event);
}

}  // namespace morvane::app
