#pragma once
// Runs the real application in this process and drives it from inside its own loop: a test
// scenario runs once the windows exist and spins the loop while it waits for what it expects.

#include "app/application.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_window.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <string>

namespace morvane::e2e {

using namespace std::chrono_literals;

class AppDriver {
 public:
  explicit AppDriver(app::Application& app) : app_(app) {}

  app::Application& app() { return app_; }
  platform::gtk::GtkAppWindow& window(const std::string& label = "main");
  GtkWindow* gtk_window() { return window().gtk_window(); }
  WebKitWebView* web_view() { return window().web_view(); }

  // Spins the loop until `done` holds, the app exits, or the timeout passes; returns `done()`.
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s);
  void spin(std::chrono::milliseconds duration);

  // Runs `body` as the body of an async function in the page's main frame and returns the
  // result as JSON text, or "error: <message>" when it throws.
  std::string js(const std::string& body, std::chrono::milliseconds timeout = 15s);
  // Polls `body` until it returns `expected` (JSON text); returns the last result.
  std::string wait_js(const std::string& body, const std::string& expected, std::chrono::milliseconds timeout = 15s);
  // Navigates the main frame, as if the page had done it, and waits for the document.
  bool load(const std::string& url, std::chrono::milliseconds timeout = 15s);
  // Waits until the main frame shows a document whose address starts with `prefix` and is ready.
  bool wait_loaded(const std::string& prefix, std::chrono::milliseconds timeout = 15s);

  // Types a key combination into the window the way a user would (X test extension).
  void keys(const std::string& combination);
  unsigned long x_window();

 private:
  app::Application& app_;
};

// A string as JSON text, the form js() returns it in.
inline std::string quoted(const std::string& text) { return nlohmann::json(text).dump(); }

// Runs the application with `options`; `scenario` runs on the main thread once the windows exist.
// When the scenario returns with the app still running, the app is ended as by Quit.
// Returns the exit status the app would have ended the process with.
int run_app(app::AppOptions options, const std::function<void(AppDriver&)>& scenario);

// Runs a program and returns its exit status (or -1 when it could not run).
int run_command(const std::string& command);
// Runs a shell command and returns what it wrote on standard output; `status` gets its exit status.
std::string command_output(const std::string& command, int& status);

// The X window of a realized toplevel.
unsigned long x_window_of(GtkWidget* toplevel);

// The widget named `name` (gtk_widget_set_name) inside `root`, or nullptr.
GtkWidget* find_widget(GtkWidget* root, const std::string& name);
// The window's menu bar, or null.
GtkWidget* find_menu_bar(GtkWidget* root);

}  // namespace morvane::e2e
