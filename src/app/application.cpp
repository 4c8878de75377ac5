#include "app/application.hpp"

#include "app/app_window.hpp"
#include "app/fatal_error.hpp"
#include "app/invoke_key.hpp"
#include "app/menu_model.hpp"
#include "app/window_geometry.hpp"

#include <cstdio>
#include <exception>

namespace morvane::app {

Application::Application(platform::Platform& platform, AppOptions options, std::string invoke_key)
    : platform_(platform), options_(std::move(options)), invoke_key_(std::move(invoke_key)) {}

int Application::run(platform::Platform& platform, AppOptions options) {
  auto key = generate_invoke_key();
  if (!key) {
    report_fatal("the operating system's random source returned an error: " + key.error());
    return kFatalExitStatus;
  }
  Application app(platform, std::move(options), std::move(*key));

  auto context = build_app_context_on_thread(app.options_.service_url, app.options_.content);
  if (!context) {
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

  platform.run(
      [&app] {
        try {
          app.on_launched();
        } catch (const std::exception& error) {
          app.fail(error.what());
        }
      },
      [&app] { app.exit(0); });

  app.deliver(AppEvent::Exit);
  app.windows_.clear();  // releases every window, web view and what they hold for pages
  app.workers_.reset();
  return app.exit_status_;
}

std::expected<void, std::string> Application::build(AppContext context) {
  context_.emplace(std::move(context));
  if (auto ready = platform_.init(context_->config.product_name, context_->config.identifier); !ready) return ready;
  platform_.set_menu(build_default_menu(platform_.application_name(), context_->package, context_->config));
  for (auto& plugin : options_.extra_plugins) plugins_.add(plugin);
  for (const auto& plugin : plugins_.all()) {
    if (auto done = plugin->setup(context_->config.plugin_settings(plugin->name())); !done)
      return std::unexpected("failed to initialize plugin `" + std::string(plugin->name()) + "`: " + done.error());
  }
  return {};
}

void Application::on_launched() {
  setup_done_ = true;
  for (const auto& record : context_->config.app.windows) {
    if (!record.create) continue;
    if (auto created = create_window(record); !created) {
      fail("Failed to setup app: " + created.error());
      return;
    }
  }
  deliver(AppEvent::Ready);
  if (options_.on_ready) options_.on_ready(*this);
}

std::expected<void, std::string> Application::create_window(const config::WindowConfig& record) {
  platform::WindowSpec spec;
  spec.record = record;
  spec.icon = context_->default_window_icon;
  spec.schemes = {"bridge", "ipc"};
  if (record.center && !(record.x && record.y)) {
    const auto monitor = platform_.primary_monitor();
    spec.position = centered_position(record.width, record.height, monitor.work_area, monitor.scale);
  } else if (record.x && record.y) {
    spec.position = LogicalPosition{*record.x, *record.y};
  }
  auto window = std::make_unique<AppWindow>(*this, record.label, record.url.value);
  auto native = platform_.create_window(std::move(spec), *window);
  if (!native) return std::unexpected(native.error());
  window->attach(std::move(*native));
  windows_[record.label] = std::move(window);
  return {};
}

AppWindow* Application::window(const std::string& label) {
  const auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

void Application::window_destroyed(const std::string& label) {
  // The native window is already gone; drop our side on a later iteration, outside its callback.
  platform_.post([this, label] {
    windows_.erase(label);
    if (windows_.empty()) exit(0);
  });
}

void Application::exit(int status) {
  if (exiting_) return;
  exiting_ = true;
  exit_status_ = status;
  platform_.quit();
}

void Application::fail(std::string_view message, std::source_location where) {
  report_fatal(message, where);
  exiting_ = false;
  exit(kFatalExitStatus);
}

void Application::post_to_main(std::function<void()> task) {
  platform_.post([this, task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& error) {
      fail(error.what());
    }
  });
}

WorkerPool& Application::workers() {
  std::call_once(workers_started_, [this] { workers_ = std::make_unique<WorkerPool>(); });
  return *workers_;
}

void Application::deliver(AppEvent event) {
  for (const auto& plugin : plugins_.all()) plugin->on_event(event);
}

}  // namespace morvane::app
