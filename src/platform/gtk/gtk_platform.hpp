#pragma once
// The GTK 3 + WebKitGTK platform: main loop, menus, monitors and windows with web views.

#include "platform/gtk/glib_ptr.hpp"
#include "platform/platform.hpp"

#include <webkit2/webkit2.h>

#include <csignal>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace morvane::platform::gtk {

class GtkPlatform : public Platform {
 public:
  // Termination signals are caught from here on; run() acts on them.
  GtkPlatform();
  ~GtkPlatform() override;

  std::expected<void, std::string> init(const std::string& application_name, const std::string& identifier) override;
  std::string application_name() override { return application_name_; }
  void set_menu(app::Menu menu) override { menu_ = std::move(menu); }
  Monitor primary_monitor() override;
  std::expected<std::unique_ptr<PlatformWindow>, std::string> create_window(WindowSpec spec,
                                                                            WindowClient& client) override;
  std::string data_folder() override;
  void run(LoopHandlers handlers) override;
  void watch_readable(int fd, std::function<void()> ready) override;
  // The user or the system asked the app to end.
  void request_quit();
  void quit() override;
  void post(std::function<void()> task) override;

  // The X connection broke (called from Xlib's handler); never returns.
  [[noreturn]] void lose_display_for_x11();

  const std::optional<app::Menu>& menu() const { return menu_; }
  WebKitWebContext* web_context();
  // Turns spell checking on, once, when the loop is next idle; called when a page has loaded (or
  // failed to), so that loading the dictionaries never delays the first page.
  void start_spell_checking();

 private:
  static gboolean drain_posted(gpointer self);
  void watch_display();
  void enable_spell_checking();
  [[noreturn]] void display_lost(const std::string& message);

  std::string application_name_;
  std::string identifier_;
  std::optional<app::Menu> menu_;
  GObjectPtr<WebKitWebContext> context_;
  LoopHandlers handlers_;
  struct sigaction previous_signal_actions_[3] = {};  // SIGINT, SIGTERM, SIGHUP before we came
  std::vector<guint> sources_;  // removed when the platform ends
  bool running_ = false;
  bool stop_requested_ = false;
  bool spell_checking_started_ = false;

  std::mutex posted_mutex_;
  std::deque<std::function<void()>> posted_;
  bool drain_scheduled_ = false;
};

}  // namespace morvane::platform::gtk
