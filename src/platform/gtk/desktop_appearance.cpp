#include "platform/gtk/desktop_appearance.hpp"

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/glib_ptr.hpp"
#include "webview/desktop_theme.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

namespace morvane::platform::gtk {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorScheme = "color-scheme";
constexpr const char* kPreferDark = "gtk-application-prefer-dark-theme";
constexpr int kReadTimeoutMs = 5000;

struct Appearance {
  bool toolkit_default = false;  // GTK's own dark preference, before the desktop was asked
  bool changed = false;          // a change notice came first: a late first answer is stale
  GDBusConnection* bus = nullptr;  // kept for the process's lifetime, like the subscription
};

Appearance& appearance() {
  static Appearance state;  // main thread only
  return state;
}

void apply(std::uint32_t color_scheme) {
  const bool dark =
      webview::prefer_dark_theme(webview::theme_for_color_scheme(color_scheme), appearance().toolkit_default);
  GtkSettings* settings = gtk_settings_get_default();
  gboolean current = FALSE;
  g_object_get(settings, kPreferDark, &current, nullptr);
  // Every set notifies, and each notice is a theme-changed page event: set only real changes.
  if (static_cast<bool>(current) != dark) g_object_set(settings, kPreferDark, static_cast<gboolean>(dark), nullptr);
}

// The setting's value: ReadOne answers it in one variant, the older Read in two.
std::optional<std::uint32_t> color_scheme_in(GVariant* value) {
  GVariant* inner = g_variant_ref(value);
  while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
    GVariant* unwrapped = g_variant_get_variant(inner);
    g_variant_unref(inner);
    inner = unwrapped;
  }
  std::optional<std::uint32_t> scheme;
  if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(inner);
  g_variant_unref(inner);
  return scheme;
}

void setting_changed(GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters,
                     gpointer) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* name_space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&s@v)", &name_space, &key, &value);
  if (std::strcmp(name_space, kAppearance) == 0 && std::strcmp(key, kColorScheme) == 0) {
    if (const auto scheme = color_scheme_in(value)) {
      appearance().changed = true;
      apply(*scheme);
    }
  }
  g_variant_unref(value);
}

void read(const char* method);

void read_answered(GObject* bus, GAsyncResult* result, gpointer method) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  if (!reply) {
    // A portal older than ReadOne still has Read.
    if (std::strcmp(static_cast<const char*>(method), "ReadOne") == 0 &&
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD))
      read("Read");
    g_error_free(error);
    return;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(@v)", &value);
  if (const auto scheme = color_scheme_in(value); scheme && !appearance().changed) apply(*scheme);
  g_variant_unref(value);
  g_variant_unref(reply);
}

void read(const char* method) {
  g_dbus_connection_call(appearance().bus, kPortalName, kPortalPath, kSettingsInterface, method,
                         g_variant_new("(ss)", kAppearance, kColorScheme), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, kReadTimeoutMs, nullptr, guarded<&read_answered>,
                         const_cast<char*>(method));
}

void bus_ready(GObject*, GAsyncResult* result, gpointer) {
  GDBusConnection* bus = static_cast<GDBusConnection*>(g_task_propagate_pointer(G_TASK(result), nullptr));
  if (!bus) return;  // no session bus: the GTK theme decides
  appearance().bus = bus;
  // Listen before asking, so no change between the answer and the subscription is lost.
  g_dbus_connection_signal_subscribe(bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath,
                                     kAppearance, G_DBUS_SIGNAL_FLAGS_NONE, guarded<&setting_changed>, nullptr, nullptr);
  read("ReadOne");
}

// Finding the session bus may start an X11 autolaunch helper or wait on a socket: never on the loop.
void connect_to_bus(GTask* task, gpointer, gpointer, GCancellable* cancellable) {
  g_task_return_pointer(task, g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, nullptr), g_object_unref);
}

}  // namespace

void follow_desktop_appearance() {
  static bool following = false;
  if (std::exchange(following, true)) return;
  gboolean toolkit_dark = FALSE;
  g_object_get(gtk_settings_get_default(), kPreferDark, &toolkit_dark, nullptr);
  appearance().toolkit_default = toolkit_dark;
  GTask* task = g_task_new(nullptr, nullptr, guarded<&bus_ready>, nullptr);
  g_task_run_in_thread(task, connect_to_bus);
  g_object_unref(task);
}

}  // namespace morvane::platform::gtk
