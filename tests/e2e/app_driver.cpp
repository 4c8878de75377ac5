/*
 * Drives the running app from inside its own GTK main loop for end-to-end tests. run_app hands a
 * scenario an AppDriver once the app is ready. The driver's waits keep iterating the main context,
 * so page scripts, loads and window events go on while the scenario blocks. Script results come
 * back as JSON text, and keys are sent with xdotool to the window's X id.
 */
#include "app_driver.hpp"

#include "app/app_window.hpp"

#include <gdk/gdkx.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>

namespace morvane::e2e {

platform::gtk::GtkAppWindow& AppDriver::window(const std::string& label) {
  app::AppWindow* window = app_.window(label);
  // Throws when the label names no window or the window has no native part.
  if (!window || !window->native()) throw std::runtime_error("no open window " + label);
  return static_cast<platform::gtk::GtkAppWindow&>(*window->native());
}

bool AppDriver::wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // On deadline or exit, done is asked once more, so a condition met during the last iteration
    // still counts.
    if (app_.exiting() || std::chrono::steady_clock::now() > deadline) return done();
    // Dispatches at most one pending source without blocking; when nothing was pending it sleeps 2
    // ms instead of spinning.
    g_main_context_iteration(nullptr, FALSE) || (g_usleep(2000), true);
  }
  return true;
}

void AppDriver::spin(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The extra second keeps wait_until's own deadline from ending the wait first; the wait can
  // still end early when the app is exiting.
  wait_until([&] { return std::chrono::steady_clock::now() > deadline; }, duration + 1s);
}

std::string AppDriver::js(const std::string& body, std::chrono::milliseconds timeout) {
  struct Pending {
    std::optional<std::string> result;
  };
  auto* pending = new Pending;  // outlives a timed-out wait: the callback may still come
  webkit_web_view_call_async_javascript_function(
      web_view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer raw) {
        auto* pending = static_cast<Pending*>(raw);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (!value) {
          // A failed call comes back as text starting with "error: ", not as an exception.
          pending->result = std::string("error: ") + (error ? error->message : "unknown");
          if (error) g_error_free(error);
          return;
        }
        // undefined has no JSON form, so it is written out by name; a null from jsc_value_to_json
        // becomes "null".
        gchar* json = jsc_value_is_undefined(value) ? g_strdup("undefined") : jsc_value_to_json(value, 0);
        pending->result = json ? json : "null";
        g_free(json);
        g_object_unref(value);
      },
      pending);
  wait_until([&] { return pending->result.has_value(); }, timeout);
  std::string out = pending->result.value_or("timeout");
  // On timeout, pending is kept for the late callback and the caller gets "timeout".
  if (pending->result) delete pending;
  return out;
}

std::string AppDriver::wait_js(const std::string& body, const std::string& expected,
                               std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last;
  // Each try may take up to 5 s, and tries are 50 ms apart. Returns the last answer, which is
  // empty if no try ran.
  while (std::chrono::steady_clock::now() < deadline && !app_.exiting()) {
    last = js(body, 5s);
    if (last == expected) return last;
    spin(50ms);
  }
  return last;
}

bool AppDriver::wait_loaded(const std::string& prefix, std::chrono::milliseconds timeout) {
  // The prefix goes in as a JSON string literal, so quotes in it cannot break the script.
  const std::string check = "return location.href.startsWith(" + nlohmann::json(prefix).dump() +
                            ") && document.readyState === 'complete';";
  return wait_js(check, "true", timeout) == "true";
}

bool AppDriver::load(const std::string& url, std::chrono::milliseconds timeout) {
  // Wait for the new document itself, not the one still showing that may match the same address.
  bool committed = false;
  const gulong handler = g_signal_connect(web_view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                                            if (event == WEBKIT_LOAD_COMMITTED) *static_cast<bool*>(flag) = true;
                                          }),
                                          &committed);
  webkit_web_view_load_uri(web_view(), url.c_str());
  wait_until([&] { return committed; }, timeout);
  // Disconnecting before returning keeps the handler from writing to committed after this frame
  // ends.
  g_signal_handler_disconnect(web_view(), handler);
  return committed && wait_loaded(url, timeout);
}

unsigned long AppDriver::x_window() { return x_window_of(GTK_WIDGET(gtk_window())); }

unsigned long x_window_of(GtkWidget* toplevel) { return gdk_x11_window_get_xid(gtk_widget_get_window(toplevel)); }

void AppDriver::keys(const std::string& combination) {
  const std::string command = "xdotool windowfocus --sync " + std::to_string(x_window()) +
                              " key --clearmodifiers " + combination;
  // Sends GDK's queued requests to the X server before xdotool, a separate client, acts on the
  // window.
  gdk_display_flush(gdk_display_get_default());
  if (run_command(command) != 0) throw std::runtime_error("xdotool failed: " + command);
  // Gives the key events time to arrive and be handled before the scenario goes on.
  spin(150ms);
}

int run_command(const std::string& command) {
  const int status = std::system(command.c_str());
  // Returns -1 when the shell did not exit normally, for example when killed by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string command_output(const std::string& command, int& status) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    status = -1;
    return out;
  }
  // Reads in 4096-byte chunks until fread returns 0, at end of output or on error.
  char buffer[4096];
  while (const size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
  const int raw = pclose(pipe);
  status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

GtkWidget* find_menu_bar(GtkWidget* root) {
  // Searches depth-first and returns the first menu bar found; the list is freed, but its widgets
  // are not owned by it.
  if (GTK_IS_MENU_BAR(root)) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  for (GList* node = children; node && !found; node = node->next) found = find_menu_bar(GTK_WIDGET(node->data));
  g_list_free(children);
  return found;
}

GtkWidget* find_widget(GtkWidget* root, const std::string& name) {
  if (name == gtk_widget_get_name(root)) return root;
  // A submenu is not a child of its menu item, so it is searched on its own.
  if (GTK_IS_MENU_ITEM(root))
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(root)))
      if (GtkWidget* found = find_widget(submenu, name)) return found;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  struct Search {
    const std::string& name;
    GtkWidget* found = nullptr;
  } search{name};
  // forall, unlike foreach, also visits internal children.
  gtk_container_forall(GTK_CONTAINER(root), [](GtkWidget* child, gpointer raw) {
    auto& search = *static_cast<Search*>(raw);
    if (!search.found) search.found = find_widget(child, search.name);
  }, &search);
  return search.found;
}

int run_app(app::AppOptions options, const std::function<void(AppDriver&)>& scenario) {
  platform::gtk::GtkPlatform platform;
  // After the scenario, the app exits with status 0 unless the scenario already started an exit;
  // run_app returns what run returns.
  options.on_ready = [&scenario](app::Application& app) {
    AppDriver driver(app);
    scenario(driver);
    if (!app.exiting()) app.exit(0);
  };
  return app::Application::run(platform, std::move(options));
}

}  // namespace morvane::e2e
