#pragma once
// One GTK window holding the menu bar and a WebKitWebView, wired to the core's WindowClient.

#include "platform/gtk/find_bar.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "platform/platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <memory>
#include <string>

namespace morvane::platform::gtk {

class GtkPlatform;

class GtkAppWindow : public PlatformWindow {
 public:
  static std::expected<std::unique_ptr<PlatformWindow>, std::string> create(GtkPlatform& platform, WindowSpec spec,
                                                                            WindowClient& client);
  ~GtkAppWindow() override;

  void evaluate_script(const std::string& script) override;
  void close() override;
  void toggle_maximize() override;
  void present() override;

  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return web_view_; }
  WindowClient& client() { return client_; }
  GtkPlatform& platform() { return platform_; }
  bool reloading_after_crash = false;  // set when the web content process ended and we reloaded
  std::string committed_uri;           // the document the main frame shows, not one still loading

  // The window that owns a web view, if it is one of ours and still open.
  static GtkAppWindow* from_web_view(WebKitWebView* web_view);

 private:
  GtkAppWindow(GtkPlatform& platform, WindowClient& client) : platform_(platform), client_(client) {}
  void build(const WindowSpec& spec);
  void connect_window_signals();
  void connect_web_view_signals();

  GtkPlatform& platform_;
  WindowClient& client_;
  GtkWindow* window_ = nullptr;  // owned by GTK as a toplevel until destroyed
  WebKitWebView* web_view_ = nullptr;
  // Shortcuts that act only when the page left the key alone, and those that act before it (Quit).
  GtkAccelGroup* accelerators_ = nullptr;
  GtkAccelGroup* first_accelerators_ = nullptr;
  std::unique_ptr<FindBar> find_bar_;  // built on first use
  bool destroyed_ = false;
  int width_ = -1, height_ = -1, x_ = G_MININT, y_ = G_MININT;

  friend class MenuBarBuilder;
  friend struct WindowSignals;
  friend struct KeyRouting;
};

}  // namespace morvane::platform::gtk
