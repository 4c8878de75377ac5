#include "platform/gtk/gtk_window.hpp"

#include "app/find_in_page.hpp"
#include "platform/gtk/callback_guard.hpp"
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

// A strip that shows `bar` at its natural width and clips it when the window is narrower, so the
// bars above the page never hold the page's width above its minimum.
GtkWidget* clipped(GtkWidget* bar) {
  GtkWidget* strip = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(strip), GTK_POLICY_EXTERNAL, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(strip), TRUE);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(strip), TRUE);
  gtk_container_add(GTK_CONTAINER(strip), bar);
  return strip;
}

bool activate_accelerator(GtkAccelGroup* group, GtkWindow* window, const GdkEventKey* event) {
  const guint key = gdk_keyval_to_lower(event->keyval);
  const auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  if (!gtk_accelerator_valid(key, modifiers)) return false;
  gchar* name = gtk_accelerator_name(key, modifiers);
  const GQuark quark = g_quark_from_string(name);
  g_free(name);
  return gtk_accel_group_activate(group, quark, G_OBJECT(window), key, modifiers);
}

}  // namespace

// Keys go to the page before any shortcut. The web view hands a key to the page and answers
// "handled" at once; when the page did not cancel it and the engine had no use for it, the engine
// sends the same key through the window again and the web view lets it pass: only then do the
// shortcuts act. Quit acts before the page sees the key.
struct KeyRouting {
  static gboolean key_press(GtkWidget* widget, GdkEventKey* event, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    auto* window = GTK_WINDOW(widget);
    if (activate_accelerator(self->first_accelerators_, window, event)) return TRUE;
    if (gtk_window_propagate_key_event(window, event)) return TRUE;
    if (gtk_window_activate_key(window, event)) return TRUE;  // shortcuts and mnemonics
    gtk_bindings_activate_event(G_OBJECT(window), event);      // focus keys such as Tab
    // Never left to the window's own handler: it would give the key to the page a second time.
    return TRUE;
  }

  // The find bar is built the first time it is asked for: most runs never search, and building it
  // loads icons and widget code the start does not need.
  static void find(GtkAppWindow& window) {
    if (!window.find_bar_) {
      window.find_bar_ = std::make_unique<FindBar>(window.web_view_);
      // It goes right above the page, below the menu bar if there is one.
      auto* bars_and_page = GTK_BOX(gtk_widget_get_parent(GTK_WIDGET(window.web_view_)));
      int page_position = 0;
      gtk_container_child_get(GTK_CONTAINER(bars_and_page), GTK_WIDGET(window.web_view_), "position", &page_position,
                              nullptr);
      GtkWidget* strip = clipped(window.find_bar_->widget());
      gtk_box_pack_start(bars_and_page, strip, FALSE, FALSE, 0);
      gtk_box_reorder_child(bars_and_page, strip, page_position);
      gtk_widget_show_all(strip);
    }
    window.find_bar_->open();
  }
};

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

  // The window's inner size is the page's area: what the web view is given, not the bars above it.
  static void page_allocated(GtkWidget* widget, GdkRectangle* allocation, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    const int scale = gtk_widget_get_scale_factor(widget);
    if (allocation->width == self->width_ && allocation->height == self->height_) return;
    self->width_ = allocation->width;
    self->height_ = allocation->height;
    self->client_.resized(physical(self->width_, scale), physical(self->height_, scale));
  }

  static gboolean configure(GtkWidget* widget, GdkEventConfigure*, gpointer raw) {
    auto* self = static_cast<GtkAppWindow*>(raw);
    const int scale = gtk_widget_get_scale_factor(widget);
    int x = 0, y = 0;
    gtk_window_get_position(self->window_, &x, &y);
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
    self->client_.scale_changed(scale, physical(self->width_, scale), physical(self->height_, scale));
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
  gtk_window_set_resizable(window_, record.resizable);
  gtk_window_set_decorated(window_, record.decorations);
  gtk_window_set_deletable(window_, record.closable);
  gtk_window_set_accept_focus(window_, record.focusable);
  gtk_window_set_keep_above(window_, record.always_on_top);
  gtk_window_set_keep_below(window_, record.always_on_bottom);
  gtk_window_set_skip_taskbar_hint(window_, record.skip_taskbar);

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
  // The load starts the engine's processes; the menu and the window are built while they start.
  webkit_web_view_load_uri(web_view_, record.url.value.c_str());

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  accelerators_ = gtk_accel_group_new();
  first_accelerators_ = gtk_accel_group_new();
  gtk_window_add_accel_group(window_, accelerators_);
  GtkWidget* menu_bar = nullptr;
  if (platform_.menu()) {
    menu_bar = clipped(MenuBarBuilder(*this).build(*platform_.menu()));
    gtk_widget_show_all(menu_bar);  // hidden widgets measure nothing
    gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(web_view_), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  const auto find = app::kFindShortcut;
  gtk_accel_group_connect(accelerators_, static_cast<guint>(find.key), GDK_CONTROL_MASK, GtkAccelFlags{},
                          g_cclosure_new_swap(G_CALLBACK(guard([](GtkAppWindow* window) -> gboolean {
                                                KeyRouting::find(*window);
                                                return TRUE;
                                              })),
                                              this, nullptr));

  // The record's sizes are the page's own area; the menu bar is added to the window around it.
  int menu_height = 0;
  if (menu_bar) gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_height);
  gtk_widget_set_size_request(GTK_WIDGET(web_view_), static_cast<int>(record.min_width.value_or(1)),
                              static_cast<int>(record.min_height.value_or(1)));
  gtk_window_set_default_size(window_, static_cast<int>(record.width), static_cast<int>(record.height) + menu_height);
  if (record.max_width || record.max_height) {
    GdkGeometry geometry{};
    geometry.max_width = static_cast<int>(record.max_width.value_or(G_MAXINT16));
    geometry.max_height = static_cast<int>(record.max_height.value_or(G_MAXINT16 - menu_height)) + menu_height;
    gtk_window_set_geometry_hints(window_, nullptr, &geometry, GDK_HINT_MAX_SIZE);
  }
  if (spec.position)
    if (const auto position = spec.position(record.width, record.height + menu_height))
      gtk_window_move(window_, static_cast<int>(position->x), static_cast<int>(position->y));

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
}

void GtkAppWindow::connect_window_signals() {
  g_signal_connect(window_, "key-press-event", G_CALLBACK(guarded<&KeyRouting::key_press>), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(guarded<&WindowSignals::delete_event>), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(guarded<&WindowSignals::destroy>), this);
  g_signal_connect(web_view_, "size-allocate", G_CALLBACK(guarded<&WindowSignals::page_allocated>), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(guarded<&WindowSignals::configure>), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(guarded<&WindowSignals::focus_in>), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(guarded<&WindowSignals::focus_out>), this);
  g_signal_connect(window_, "notify::scale-factor", G_CALLBACK(guarded<&WindowSignals::scale_changed>), this);
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme",
                   G_CALLBACK(guarded<&WindowSignals::theme_changed>), this);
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
  find_bar_.reset();
  if (accelerators_) g_object_unref(accelerators_);
  if (first_accelerators_) g_object_unref(first_accelerators_);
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

void GtkAppWindow::present() {
  if (destroyed_) return;
  gtk_window_deiconify(window_);
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
}

void GtkAppWindow::toggle_maximize() {
  if (destroyed_) return;
  if (gtk_window_is_maximized(window_))
    gtk_window_unmaximize(window_);
  else
    gtk_window_maximize(window_);
}

}  // namespace morvane::platform::gtk
