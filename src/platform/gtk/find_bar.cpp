/*
 * Builds a search bar over the web view: an entry, previous and next buttons and a match-count
 * label, all driving the web view's find controller, of which the bar holds a reference. Typing
 * starts a new search and a match count. Enter, Shift+Enter and the buttons move between matches.
 * Closing through the close button, Esc or stop-search ends the search, clears the status and
 * gives focus back to the page.
 */
#include "platform/gtk/find_bar.hpp"

#include "app/find_in_page.hpp"
#include "platform/gtk/callback_guard.hpp"

namespace morvane::platform::gtk {
namespace {

constexpr auto kFindOptions =
    static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND);

GtkWidget* icon_button(const char* icon, const char* tooltip) {
  GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_MENU);
  gtk_widget_set_tooltip_text(button, tooltip);
  // Clicking the button leaves keyboard focus where it was.
  gtk_widget_set_focus_on_click(button, FALSE);
  return button;
}

}  // namespace

FindBar::FindBar(WebKitWebView* web_view)
    : web_view_(web_view), finder_(WEBKIT_FIND_CONTROLLER(g_object_ref(webkit_web_view_get_find_controller(web_view)))) {
  bar_ = gtk_search_bar_new();
  gtk_widget_set_name(bar_, "find-bar");
  entry_ = gtk_search_entry_new();
  gtk_widget_set_name(entry_, "find-entry");
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 28);
  status_ = gtk_label_new("");
  gtk_widget_set_name(status_, "find-status");
  GtkWidget* previous = icon_button("go-up-symbolic", "Previous match (Shift+Enter)");
  GtkWidget* next = icon_button("go-down-symbolic", "Next match (Enter)");

  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(row), entry_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), previous, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), next, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), status_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bar_), row);
  gtk_search_bar_set_show_close_button(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_search_bar_connect_entry(GTK_SEARCH_BAR(bar_), GTK_ENTRY(entry_));

  g_signal_connect(entry_, "search-changed", G_CALLBACK(guard([](GtkSearchEntry*, gpointer self) {
                     static_cast<FindBar*>(self)->search();
                   })), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(guard([](GtkWidget*, GdkEventKey* key, gpointer self) -> gboolean {
                     // Any other key returns FALSE and so reaches the entry; Enter is consumed.
                     if (key->keyval != GDK_KEY_Return && key->keyval != GDK_KEY_KP_Enter &&
                         key->keyval != GDK_KEY_ISO_Enter)
                       return FALSE;
                     static_cast<FindBar*>(self)->step((key->state & GDK_SHIFT_MASK) != 0);
                     return TRUE;
                   })), this);
  g_signal_connect(entry_, "stop-search", G_CALLBACK(guard([](GtkSearchEntry*, gpointer self) {
                     static_cast<FindBar*>(self)->close();
                   })), this);
  g_signal_connect(previous, "clicked", G_CALLBACK(guard([](GtkButton*, gpointer self) {
                     static_cast<FindBar*>(self)->step(true);
                   })), this);
  g_signal_connect(next, "clicked", G_CALLBACK(guard([](GtkButton*, gpointer self) {
                     static_cast<FindBar*>(self)->step(false);
                   })), this);
  // The close button and Esc both end the search mode.
  g_signal_connect(bar_, "notify::search-mode-enabled", G_CALLBACK(guard([](GObject* bar, GParamSpec*, gpointer self) {
                     if (!gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar))) static_cast<FindBar*>(self)->close();
                   })), this);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(guard([](WebKitFindController*, guint matches, gpointer self) {
                     static_cast<FindBar*>(self)->show_count(matches);
                   })), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(guard([](WebKitFindController*, gpointer self) {
                     static_cast<FindBar*>(self)->show_count(0);
                   })), this);
}

FindBar::~FindBar() {
  // The controller's handlers were given this as their data. They are removed before the reference
  // is dropped, so a later count cannot reach a destroyed bar.
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_object_unref(finder_);
}

void FindBar::open() {
  gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), TRUE);
  gtk_widget_grab_focus(entry_);
  // Reopening with text already in the entry searches again at once.
  search();
}

// While search mode is on, turning it off fires the notify handler, which calls close again. The
// cleanup below runs only once the mode is already off.
void FindBar::close() {
  if (gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar_))) {
    gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(bar_), FALSE);  // comes back here through notify
    return;
  }
  webkit_find_controller_search_finish(finder_);
  gtk_label_set_text(GTK_LABEL(status_), "");
  gtk_widget_grab_focus(GTK_WIDGET(web_view_));
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // Empty text ends highlighting, and the status shows the text for no search.
  if (!text || !*text) {
    webkit_find_controller_search_finish(finder_);
    gtk_label_set_text(GTK_LABEL(status_), app::find_status_text(std::nullopt).c_str());
    return;
  }
  webkit_find_controller_search(finder_, text, kFindOptions, app::kMaxCountedMatches);
  // The count may go one past kMaxCountedMatches, so show_count can receive a number above that
  // maximum.
  webkit_find_controller_count_matches(finder_, text, kFindOptions, app::kMaxCountedMatches + 1);
}

void FindBar::step(bool backwards) {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  if (!text || !*text) return;
  // If the entry no longer matches the controller's search text, a new search starts instead of a
  // step.
  if (g_strcmp0(webkit_find_controller_get_search_text(finder_), text) != 0) return search();
  backwards ? webkit_find_controller_search_previous(finder_) : webkit_find_controller_search_next(finder_);
}

void FindBar::show_count(guint matches) {
  gtk_label_set_text(GTK_LABEL(status_), app::find_status_text(matches).c_str());
}

}  // namespace morvane::platform::gtk
