#include "platform/gtk/gtk_platform.hpp"

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/desktop_appearance.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/web_view_setup.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <utility>

namespace morvane::platform::gtk {
namespace {

// The spell checker keeps its personal word lists in the user's configuration folder, which GLib
// reads once per process and GTK needs as the user's own (settings.ini, bookmarks). While the
// spell checker opens its word lists, GLib's folder is pointed at the app's data; GLib's own
// setter for that (g_set_user_dirs) is not in its public headers, so it is looked up by name and,
// on a GLib without it, the lists stay where the spell checker puts them.
class ConfigurationFolderOverride {
 public:
  explicit ConfigurationFolderOverride(const std::string& folder)
      : set_(reinterpret_cast<SetUserDirs>(dlsym(RTLD_DEFAULT, "g_set_user_dirs"))),
        before_(g_get_user_config_dir()) {
    if (set_) set_("XDG_CONFIG_HOME", folder.c_str(), nullptr);
  }
  ~ConfigurationFolderOverride() {
    if (set_) set_("XDG_CONFIG_HOME", before_.c_str(), nullptr);
  }
  ConfigurationFolderOverride(const ConfigurationFolderOverride&) = delete;
  ConfigurationFolderOverride& operator=(const ConfigurationFolderOverride&) = delete;

 private:
  using SetUserDirs = void (*)(const gchar*, ...);
  SetUserDirs set_;
  std::string before_;
};

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
GtkPlatform* display_owner = nullptr;  // the platform told when the X display goes away
volatile std::sig_atomic_t early_signal = 0;

#ifdef GDK_WINDOWING_X11
int on_x_connection_lost(Display*) {
  // Xlib ends the process if this returns; display_lost() never does.
  if (display_owner) display_owner->lose_display_for_x11();
  _exit(1);
}
#endif

}  // namespace

GtkPlatform::GtkPlatform() {
  // Until the loop runs, a termination signal is only remembered; run() then ends the app in
  // order instead of the signal killing it half-built.
  early_signal = 0;
  struct sigaction remember {};
  remember.sa_handler = [](int) { early_signal = 1; };
  sigemptyset(&remember.sa_mask);
  remember.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kTerminationSignals); ++i)
    sigaction(kTerminationSignals[i], &remember, &previous_signal_actions_[i]);
}

GtkPlatform::~GtkPlatform() {
  while (g_idle_remove_by_data(this)) {
  }
  for (const guint source : sources_) g_source_remove(source);
  if (display_owner == this) display_owner = nullptr;
  for (size_t i = 0; i < std::size(kTerminationSignals); ++i)
    sigaction(kTerminationSignals[i], &previous_signal_actions_[i], nullptr);
}

std::expected<void, std::string> GtkPlatform::init(const std::string& application_name,
                                                   const std::string& identifier) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return std::unexpected(std::string("cannot open the display") +
                           (display ? " \"" + std::string(display) + "\"" : " (DISPLAY is not set)"));
  }
  application_name_ = application_name;
  identifier_ = identifier;
  static bool named = false;  // GLib takes the name once per process
  if (!std::exchange(named, true)) g_set_application_name(application_name.c_str());
  gtk_window_set_default_icon_name(identifier.c_str());
  // Both halves of WM_CLASS are the program's name, as on Wayland, where it is the app id: the
  // desktop entry's StartupWMClass then matches on every desktop, whichever half it compares.
  if (const char* program = g_get_prgname()) gdk_set_program_class(program);
  follow_desktop_appearance();
  watch_display();
  return {};
}

void GtkPlatform::watch_display() {
  display_owner = this;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(gdk_display_get_default())) XSetIOErrorHandler(on_x_connection_lost);
#endif
}

void GtkPlatform::lose_display_for_x11() { display_lost("lost the connection to the display"); }

void GtkPlatform::display_lost(const std::string& message) {
  int status = 101;
  if (handlers_.display_lost) status = handlers_.display_lost(message);
  std::fflush(nullptr);
  _exit(status);  // nothing that needs the display may run any more, not even destructors
}

std::string GtkPlatform::data_folder() { return std::string(g_get_user_data_dir()) + "/" + identifier_; }

Monitor GtkPlatform::primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return {};
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // GDK reports the work area in points; the centring works in physical pixels.
  return {{area.x * scale, area.y * scale, static_cast<std::uint32_t>(area.width * scale),
           static_cast<std::uint32_t>(area.height * scale)},
          static_cast<double>(scale)};
}

WebKitWebContext* GtkPlatform::web_context() {
  if (context_) return context_.get();
  // The default persistent store of this app: cookies, local storage and caches survive restarts.
  const std::string data_dir = data_folder();
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/" + identifier_;
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  context_ = GObjectPtr<WebKitWebContext>(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager.get(), nullptr)));
  const std::string cookies = data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context_.get()),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  prepare_web_context(context_.get());
  return context_.get();
}

void GtkPlatform::start_spell_checking() {
  if (std::exchange(spell_checking_started_, true) || !context_) return;
  // Loading the dictionaries takes the UI thread for a good tenth of a second: it waits until the
  // first page has come, and runs once the loop is idle.
  g_idle_add(guard([](gpointer self) -> gboolean {
               static_cast<GtkPlatform*>(self)->enable_spell_checking();
               return G_SOURCE_REMOVE;
             }),
             this);
}

void GtkPlatform::enable_spell_checking() {
  // Spell checking in the languages of the user's locale.
  std::vector<const gchar*> languages;
  for (const gchar* const* name = g_get_language_names(); *name; ++name) {
    const std::string_view language(*name);
    if (language != "C" && language != "POSIX" && language.find('.') == language.npos &&
        language.find('@') == language.npos)
      languages.push_back(*name);
  }
  languages.push_back(nullptr);
  const ConfigurationFolderOverride spell_checker_folder(data_folder() + "/config");
  webkit_web_context_set_spell_checking_enabled(context_.get(), TRUE);
  webkit_web_context_set_spell_checking_languages(context_.get(), languages.data());
}

std::expected<std::unique_ptr<PlatformWindow>, std::string> GtkPlatform::create_window(WindowSpec spec,
                                                                                       WindowClient& client) {
  return GtkAppWindow::create(*this, std::move(spec), client);
}

void GtkPlatform::run(LoopHandlers handlers) {
  handlers_ = std::move(handlers);
  set_callback_failure_handler([this](std::string message) {
    if (handlers_.failed)
      handlers_.failed(std::move(message));
    else
      quit();
  });
  std::vector<guint> signal_sources;
  for (const int signal : kTerminationSignals)
    signal_sources.push_back(g_unix_signal_add(signal, guard([](gpointer self) -> gboolean {
      static_cast<GtkPlatform*>(self)->request_quit();
      return G_SOURCE_CONTINUE;
    }), this));
  // GLib handles them from here on; one that came while we were starting ends the app before
  // the launch notice.
  if (std::exchange(early_signal, 0)) run_guarded([this] { request_quit(); });
  post(handlers_.launched);  // the first loop iteration is the launch notice
  running_ = true;
  if (!stop_requested_) gtk_main();
  running_ = false;
  for (const guint source : signal_sources) g_source_remove(source);
  for (const guint source : std::exchange(sources_, {})) g_source_remove(source);
  set_callback_failure_handler(nullptr);
}

void GtkPlatform::watch_readable(int fd, std::function<void()> ready) {
  auto* callback = new std::function<void()>(std::move(ready));
  sources_.push_back(g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, G_IO_IN,
      guard([](gint, GIOCondition, gpointer raw) -> gboolean {
        (*static_cast<std::function<void()>*>(raw))();
        return G_SOURCE_CONTINUE;
      }),
      callback, [](gpointer raw) { delete static_cast<std::function<void()>*>(raw); }));
}

void GtkPlatform::request_quit() {
  if (handlers_.quit_requested)
    handlers_.quit_requested();
  else
    quit();
}

void GtkPlatform::quit() {
  stop_requested_ = true;
  if (running_ && gtk_main_level() > 0) gtk_main_quit();
}

void GtkPlatform::post(std::function<void()> task) {
  std::lock_guard lock(posted_mutex_);
  posted_.push_back(std::move(task));
  if (!drain_scheduled_) {
    drain_scheduled_ = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, &GtkPlatform::drain_posted, this, nullptr);
  }
}

gboolean GtkPlatform::drain_posted(gpointer raw) {
  auto* self = static_cast<GtkPlatform*>(raw);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(self->posted_mutex_);
    batch.swap(self->posted_);
    self->drain_scheduled_ = false;
  }
  for (auto& task : batch) run_guarded(task);  // in the order they were posted
  return G_SOURCE_REMOVE;
}

}  // namespace morvane::platform::gtk
