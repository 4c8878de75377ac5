// Every drag over the web view is answered here and never reaches the page's own drag-and-drop
// handling. GTK has no enter signal: the first motion of a drag is its enter. GTK also sends a
// leave just before a drop, so a leave is only reported if no drop follows in the same iteration.
#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/web_view_setup.hpp"

namespace morvane::platform::gtk {
namespace {

// One DragState exists per web view and is owned by the widget's data. It carries the drag's phase
// from one signal handler to the next.
struct DragState {
  GtkAppWindow* window = nullptr;
  bool active = false;     // between the first motion and the drop or leave
  bool entering = false;   // waiting for the data of the enter notice
  bool dropping = false;   // waiting for the data of the drop notice
  // Id of the idle source that will report a leave, or 0 when none is waiting.
  guint pending_leave = 0;
  std::int32_t x = 0, y = 0;
};

GdkAtom uri_list() { return gdk_atom_intern_static_string("text/uri-list"); }

// The position is taken now. The posted task delivers the notice only if the web view still maps
// back to this window when the task runs.
void post(DragState& state, webview::DragKind kind, std::vector<std::string> paths = {}) {
  webview::DragNotice event{kind, std::move(paths), {state.x, state.y}};
  GtkAppWindow* window = state.window;
  window->platform().post([window, event = std::move(event)]() mutable {
    if (GtkAppWindow::from_web_view(window->web_view()) == window) window->client().drag(std::move(event));
  });
}

// Only URIs that g_filename_from_uri turns into local file names are kept. An empty or missing
// selection gives no paths.
std::vector<std::string> file_paths(GtkSelectionData* data) {
  std::vector<std::string> paths;
  if (!data || gtk_selection_data_get_length(data) <= 0) return paths;
  gchar** uris = gtk_selection_data_get_uris(data);
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

void cancel_pending_leave(DragState& state) {
  if (state.pending_leave) g_source_remove(std::exchange(state.pending_leave, 0));
}

// Any motion cancels a leave still waiting from the previous iteration. The first motion of a drag
// asks for the URI list, and Enter is posted only when that data arrives, with no Over posted
// before then. The copy action is offered on every motion.
gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer raw) {
  auto& state = *static_cast<DragState*>(raw);
  cancel_pending_leave(state);
  state.x = x;
  state.y = y;
  if (!state.active) {
    state.active = true;
    state.entering = true;
    gtk_drag_get_data(widget, context, uri_list(), time);
  } else if (!state.entering) {
    post(state, webview::DragKind::Over);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer raw) {
  auto& state = *static_cast<DragState*>(raw);
  // Keeps the web view's own leave handling from running.
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!state.active || state.pending_leave) return;
  // The leave is deferred to an idle callback. A drop that arrives first in the same iteration
  // either cancels it or sets dropping, and in both cases no Leave is posted.
  state.pending_leave = g_idle_add(
      guard([](gpointer raw) -> gboolean {
        auto& state = *static_cast<DragState*>(raw);
        state.pending_leave = 0;
        // A drop is in progress, and on_data will clear the state.
        if (state.dropping) return G_SOURCE_REMOVE;
        state.active = state.entering = false;
        post(state, webview::DragKind::Leave);
        return G_SOURCE_REMOVE;
      }),
      &state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer raw) {
  auto& state = *static_cast<DragState*>(raw);
  cancel_pending_leave(state);
  state.dropping = true;
  state.x = x;
  state.y = y;
  // The drop is reported from on_data once the URI list arrives.
  gtk_drag_get_data(widget, context, uri_list(), time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data, guint, guint time,
             gpointer raw) {
  auto& state = *static_cast<DragState*>(raw);
  // Keeps the web view itself from receiving the data.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  if (state.dropping) {
    post(state, webview::DragKind::Drop, file_paths(data));
    // Reports success and tells the source not to delete the data.
    gtk_drag_finish(context, TRUE, FALSE, time);
    // Cleared after the drop so that the next motion starts a new drag with a fresh Enter.
    state.active = state.entering = state.dropping = false;
  } else if (state.entering) {
    state.entering = false;
    post(state, webview::DragKind::Enter, file_paths(data));
  }
}

}  // namespace

void take_drags(WebKitWebView* web_view, GtkAppWindow& window) {
  auto* state = new DragState{&window};
  GtkWidget* widget = GTK_WIDGET(web_view);
  // No default behaviour is set, so the handlers answer motion with gdk_drag_status and finish
  // drops themselves.
  gtk_drag_dest_set(widget, GtkDestDefaults{}, nullptr, 0, GDK_ACTION_COPY);
  gtk_drag_dest_add_uri_targets(widget);
  gtk_drag_dest_add_text_targets(widget);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(guarded<&on_motion>), state);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(guarded<&on_leave>), state);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(guarded<&on_drop>), state);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(guarded<&on_data>), state);
  // The state dies with the widget. Any queued leave is removed first, so its idle callback never
  // sees freed state.
  g_object_set_data_full(G_OBJECT(widget), "morvane-drag-state", state, [](gpointer raw) {
    auto* state = static_cast<DragState*>(raw);
    cancel_pending_leave(*state);
    delete state;
  });
}

}  // namespace morvane::platform::gtk
