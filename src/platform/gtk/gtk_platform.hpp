#pragma once
// The GTK 3 + WebKitGTK platform: main loop, menus, monitors and windows with web views.

#include "platform/gtk/glib_ptr.hpp"
#include "platform/platform.hpp"

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace morvane::platform::gtk {

class GtkPlatform : public Platform {
 public:
  GtkPlatform() = default;
  ~GtkPlatform() override;

  std::expected<void, std::string> init(const std::string& application_name, const std::string& identifier) override;
  std::string application_name() override { return application_name_; }
  void set_menu(app::Menu menu) override { menu_ = std::move(menu); }
  Monitor primary_monitor() override;
  std::expected<std::unique_ptr<PlatformWindow>, std::string> create_window(WindowSpec spec,
                                                                            WindowClient& client) override;
  void run(std::function<void()> launched, std::function<void()> quit_requested) override;
  // The user or the system asked the app to end.
  void request_quit();
  void quit() override;
  void post(std::function<void()> task) override;

  const std::optional<app::Menu>& menu() const { return menu_; }
  WebKitWebContext* web_context();

 private:
  static gboolean drain_posted(gpointer self);

  std::string application_name_;
  std::string identifier_;
  std::optional<app::Menu> menu_;
  GObjectPtr<WebKitWebContext> context_;
  std::function<void()> quit_requested_;
  bool running_ = false;
  bool stop_requested_ = false;

  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool drain_scheduled_ = false;
};

}  // namespace morvane::platform::gtk
