#include "platform/gtk/gtk_window.hpp"

#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/menu_bar.hpp"
#include "platform/gtk/web_view_setup.hpp"

#include <map>

namespace morvane::platform::gtk {
namespace {

std::map<WebKitWebView*, GtkAppWindow*>& open_web_views() {
  static std::map<WebKitWebView*, GtkAppWindow*> views;  // main thread only
  return views;
}

std::uint32_t physical(int points, int scale) { return static_cast<std::uint32_t>(points * scale); }

}  // namespace

// Window-level signals: close requests, destruction, geometry, focus and theme.
struct WindowSignals {
  static gboolean delete_event(GtkWidget*, GdkEvent*, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    return self->client_.close_requested() ? FALSE : TRUE;  // TRUE keeps the window open
  }

  static void destroy(GtkWidget*, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    if (self->destroyed_) return;
    self->destroyed_ = true;
    open_web_views().erase(self->web_view_);
    self->client_.destroyed();
  }

  static gboolean configure(GtkWidget* widget, GdkEventConfigure*, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    const int scale = gtk_widget_get_scale_factor(widget);
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(self->window_, &width, &height);
    gtk_window_get_position(self->window_, &x, &y);
    if (width != self->width_ || height != self->height_) {
      self->width_ = width;
      self->height_ = height;
      self->client_.resized(physical(width, scale), physical(height, scale));
    }
    if (x != self->x_ || y != self->y_) {
      self->x_ = x;
      self->y_ = y;
      self->client_.moved(x * scale, y * scale);
    }
    return FALSE;
  }

  static gboolean focus_in(GtkWidget*, GdkEvent*, gpointer raw) {
    static_cast<GtkAppWindow*>(raw)->client_.focus_changed(true);
    return FALSE;
  }

  static gboolean focus_out(GtkWidget*, GdkEvent*, gpointer raw) {
    static_cast<GtkAppWindow*>(raw)->client_.focus_changed(false);
    return FALSE;
  }

  static void scale_changed(GObject* widget, GParamSpec*, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(widget));
    int width = 0, height = 0;
    gtk_window_get_size(self->window_, &width, &height);
    self->client_.scale_changed(scale, physical(width, scale), physical(height, scale));
  }

  static void theme_changed(GObject* settings, GParamSpec*, gpointer raw) {
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    static_cast<GtkAppWindow*>(raw)->client_.theme_changed(dark);
  }
};

std::expected<std::unique_ptr<PlatformWindow>, std::string> GtkAppWindow::create(GtkPlatform& platform,
                                                                                  WindowSpec spec,
                                                                                  WindowClient& client) {
  std::unique_ptr<GtkAppWindow> window(new GtkAppWindow(platform, client));
  window->build(spec);
  if (!window->window_ || !window->web_view_) return std::unexpected("the window or its web view could not be created");
  return window;
}

void GtkAppWindow::build(const WindowSpec& spec) {
  const auto& record = spec.record;
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, record.title.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(record.width), static_cast<int>(record.height));
  gtk_window_set_resizable(window_, record.resizable);
  gtk_window_set_decorated(window_, record.decorations);
  gtk_window_set_deletable(window_, record.closable);
  gtk_window_set_accept_focus(window_, record.focusable);
  gtk_window_set_keep_above(window_, record.always_on_top);
  gtk_window_set_keep_below(window_, record.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, record.skip_taskbar);

  // The minimum (and any maximum) size as geometry hints, so the window manager enforces it.
  GdkGeometry geometry{};
  int hints = 0;
  if (record.min_width || record.min_height) {
    geometry.min_width = static_cast<int>(record.min_width.value_or(0));
    geometry.min_height = static_cast<int>(record.min_height.value_or(0));
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (record.max_width || record.max_height) {
    geometry.max_width = static_cast<int>(record.max_width.value_or(G_MAXINT16));
    geometry.max_height = static_cast<int>(record.max_height.value_or(G_MAXINT16));
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window_, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  if (spec.position)
    gtk_window_move(window_, static_cast<int>(spec.position->x), static_cast<int>(spec.position->y));

  if (spec.icon.width && spec.icon.rgba.size() == size_t{spec.icon.width} * spec.icon.height * 4) {
    GBytes* bytes = g_bytes_new_static(spec.icon.rgba.data(), spec.icon.rgba.size());
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8,
                                                         static_cast<int>(spec.icon.width),
                                                         static_cast<int>(spec.icon.height),
                                                         static_cast<int>(spec.icon.width * 4)));
    g_bytes_unref(bytes);
    gtk_window_set_icon(window_, icon.get());
  }

  web_view_ = create_web_view(platform_, spec, *this);
  open_web_views()[web_view_] = this;

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  accelerators_ = gtk_accel_group_new();
  gtk_window_add_accel_group(window_, accelerators_);
  if (platform_.menu()) gtk_box_pack_start(GTK_BOX(box), MenuBarBuilder(*this).build(*platform_.menu()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);

  connect_window_signals();
  if (record.maximized) gtk_window_maximize(window_);
  if (record.fullscreen) gtk_window_fullscreen(window_);
  if (record.visible) {
    gtk_widget_show_all(GTK_WIDGET(window_));
    if (record.focus) {
      gtk_window_present(window_);
      gtk_widget_grab_focus(GTK_WIDGET(web_view_));
    }
  }
  webkit_web_view_load_uri(web_view_, record.url.value.c_str());
}

void GtkAppWindow::connect_window_signals() {
  g_signal_connect(window_, "delete-event", G_CALLBACK(WindowSignals::delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(WindowSignals::destroy), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(WindowSignals::configure), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(WindowSignals::focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(WindowSignals::focus_out), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(WindowSignals::scale_changed), this);
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(WindowSignals::theme_changed), this);
}

GtkAppWindow::~GtkAppWindow() {
  g_signal_handlers_disconnect_by_data(gtk_settings_get_default(), this);
  if (!destroyed_ && window_) {
    destroyed_ = true;
    open_web_views().erase(web_view_);
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(web_view_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
  if (accelerators_) g_object_unref(accelerators_);
}

GtkAppWindow* GtkAppWindow::from_web_view(WebKitWebView* web_view) {
  const auto found = open_web_views().find(web_view);
  return found == open_web_views().end() ? nullptr : found->second;
}

void GtkAppWindow::evaluate_script(const std::string& script) {
  if (destroyed_) return;
  webkit_web_view_evaluate_javascript(web_view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void GtkAppWindow::close() {
  if (!destroyed_) gtk_window_close(window_);
}

void GtkAppWindow::toggle_maximize() {
  if (destroyed_) return;
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}

}  // namespace morvane::platform::gtk
