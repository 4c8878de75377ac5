// Back and forward through the web view's history from the keyboard and the mouse's side buttons.
#include "platform/gtk/web_view_setup.hpp"

#include "platform/gtk/callback_guard.hpp"

#include "webview/history_step.hpp"

namespace morvane::platform::gtk {
namespace {

gboolean step(WebKitWebView* web_view, std::optional<webview::HistoryStep> wanted) {
  if (!wanted) return FALSE;
  if (*wanted == webview::HistoryStep::Back && webkit_web_view_can_go_back(web_view)) webkit_web_view_go_back(web_view);
  if (*wanted == webview::HistoryStep::Forward && webkit_web_view_can_go_forward(web_view))
    webkit_web_view_go_forward(web_view);
  return TRUE;
}

// Taken before the page, like a browser's own history keys: the engine counts an arrow key with
// Alt as used by the page (it may scroll), so waiting for a key the page left alone would never
// go back.
gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  const char* name = gdk_keyval_name(event->keyval);
  if (!name) return FALSE;
  const auto state = event->state;
  return step(WEBKIT_WEB_VIEW(widget),
              webview::history_step_for_key(name, {.alt = (state & GDK_MOD1_MASK) != 0,
                                                   .control = (state & GDK_CONTROL_MASK) != 0,
                                                   .shift = (state & GDK_SHIFT_MASK) != 0,
                                                   .super = (state & (GDK_SUPER_MASK | GDK_MOD4_MASK)) != 0}));
}

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  return step(WEBKIT_WEB_VIEW(widget), webview::history_step_for_button(event->button));
}

}  // namespace

void take_history_input(WebKitWebView* web_view) {
  g_signal_connect(web_view, "key-press-event", G_CALLBACK(guarded<&on_key_press>), nullptr);
  g_signal_connect(web_view, "button-press-event", G_CALLBACK(guarded<&on_button_press>), nullptr);
}

}  // namespace morvane::platform::gtk
