/*
 * Sets up the shared web context and each window's WebKitWebView. prepare_web_context loads the
 * frame messenger and cancels downloads. create_web_view registers the window's schemes, injects
 * its scripts into the top frame at document start, applies settings from the window record, and
 * connects the handlers. Those handlers ask the client about navigations, ask the user about media
 * permissions, reload after the web content process ends, and stop loads that get no first answer
 * in time. The timer for that deadline and the timed-out flag live as object data on the web view.
 * committed_uri, updated on each commit, is the page address used in navigation asks and media
 * questions.
 */
#include "platform/gtk/web_view_setup.hpp"

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/frame_messenger.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "webview/load_deadline.hpp"
#include "webview/load_failure.hpp"
#include "webview/media_question.hpp"

#include <cstdio>

namespace morvane::platform::gtk {
namespace {

// A request without a URI gives an empty address. page is the committed document, not the one
// still loading.
webview::NavigationAsk ask_for(const GtkAppWindow& window, WebKitNavigationAction* action, bool new_window) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return {.address = uri ? uri : "",
          .page = window.committed_uri,
          .new_window = new_window,
          .user_gesture = webkit_navigation_action_is_user_gesture(action) != FALSE,
          .redirect = webkit_navigation_action_is_redirect(action) != FALSE};
}

// Navigations and new-window requests both go to the client: only Show lets them through, and any
// other outcome ignores them. Returning FALSE leaves other decision types to WebKit's default
// handling.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const auto outcome = window->client().navigation_requested(
          ask_for(*window, action, type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION));
      outcome == webview::NavigationOutcome::Show ? webkit_policy_decision_use(decision)
                                                  : webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      // A response the view cannot show is never downloaded.
      if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    default: return FALSE;
  }
}

// window.open never makes a window (it yields null); a user's own ask may still open outside.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  // The client's outcome is discarded: whatever it answers, no view is made here.
  window->client().navigation_requested(ask_for(*window, action, true));
  return nullptr;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  std::optional<webview::MediaQuestion> question;
  // Only user-media requests become a question. Every other permission type, and any media request
  // that media_question turns down, is denied at once below.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Screen capture takes precedence over camera, e.g. a display request that is also for video
    // is asked as screen only. The microphone is judged on its own.
    const bool screen = webkit_user_media_permission_is_for_display_device(media) != FALSE;
    const bool camera = !screen && webkit_user_media_permission_is_for_video_device(media) != FALSE;
    const bool microphone = webkit_user_media_permission_is_for_audio_device(media) != FALSE;
    question = webview::media_question({.camera = camera, .microphone = microphone, .screen = screen},
                                       window->committed_uri);
  }
  if (!question) {  // nothing we can put truthfully to the user
    webkit_permission_request_deny(request);
    return TRUE;
  }
  GtkWidget* dialog = gtk_message_dialog_new(window->gtk_window(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", question->text.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question->detail.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Deny", GTK_RESPONSE_REJECT, "Allow", GTK_RESPONSE_ACCEPT, nullptr);
  // This reference keeps the request alive until the dialog answers, and the handler drops it.
  // Returning TRUE tells WebKit the decision comes later.
  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(guard([](GtkDialog* dialog, int response, gpointer request) {
                     auto* permission = WEBKIT_PERMISSION_REQUEST(request);
                     // Anything but Allow, including closing the dialog, denies.
                     response == GTK_RESPONSE_ACCEPT ? webkit_permission_request_allow(permission)
                                                     : webkit_permission_request_deny(permission);
                     g_object_unref(permission);
                     gtk_widget_destroy(GTK_WIDGET(dialog));
                   })),
                   request);
  gtk_widget_show(dialog);
  return TRUE;
}

void on_web_process_terminated(WebKitWebView* web_view, WebKitWebProcessTerminationReason, gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  // The flag makes on_load_failed log a failure of this reload. It is cleared when a load finishes
  // or fails.
  window->reloading_after_crash = true;
  webkit_web_view_reload(web_view);
}

// Shows the client's page for a load that failed, if it has one.
bool show_load_failed_page(WebKitWebView* web_view, GtkAppWindow& window, const char* uri) {
  auto page = window.client().load_failed_page(uri);
  // The page's address serves as both the content URI and the base URI. The return value tells the
  // caller whether a page was shown.
  if (page) webkit_web_view_load_alternate_html(web_view, page->html.c_str(), page->address.c_str(), page->address.c_str());
  return page.has_value();
}

// The timer of the load waiting for its first answer, kept on the web view (removed with it). When
// it fires the load is stopped, and the failure that stopping reports (with the address that was
// being loaded) counts as the service not answering.
constexpr const char* kDeadlineKey = "morvane-load-deadline";
// Set by the deadline timer, then read and removed by on_load_failed, so it covers only the load
// that was stopped.
constexpr const char* kTimedOutKey = "morvane-load-timed-out";

// Clearing the data runs the stored destroy notify, which removes the pending timeout. It has no
// effect when no deadline is armed.
void disarm_load_deadline(WebKitWebView* web_view) { g_object_set_data(G_OBJECT(web_view), kDeadlineKey, nullptr); }

// Arming again replaces the key, and the old destroy notify removes the earlier timeout, so each
// start or redirect gets the full wait again.
void arm_load_deadline(WebKitWebView* web_view) {
  const guint source = g_timeout_add_seconds(
      static_cast<guint>(webview::kLoadAnswerDeadline.count()),
      guard([](gpointer raw) -> gboolean {
        auto* web_view = WEBKIT_WEB_VIEW(raw);
        g_object_steal_data(G_OBJECT(web_view), kDeadlineKey);  // this source ends by returning
        g_object_set_data(G_OBJECT(web_view), kTimedOutKey, GINT_TO_POINTER(1));
        // Stopping reports a cancelled load through load-failed. The flag set just before makes
        // that failure TimedOut rather than Stopped.
        webkit_web_view_stop_loading(web_view);
        return G_SOURCE_REMOVE;
      }),
      web_view);
  // The destroy notify removes the source when the data is replaced, cleared, or dropped with the
  // web view.
  g_object_set_data_full(G_OBJECT(web_view), kDeadlineKey, GUINT_TO_POINTER(source),
                         +[](gpointer source) { g_source_remove(GPOINTER_TO_UINT(source)); });
}

// The timeout is checked first because a deadline stop arrives as a cancellation. For example, a
// cancel after the deadline gives TimedOut, a plain cancel or no error gives Stopped, a policy
// error gives Refused, and anything else, such as an unknown host, gives Network.
webview::LoadFailure failure_kind(const GError* error, bool timed_out) {
  if (timed_out) return webview::LoadFailure::TimedOut;
  if (!error || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return webview::LoadFailure::Stopped;
  if (error->domain == WEBKIT_POLICY_ERROR || error->domain == WEBKIT_PLUGIN_ERROR ||
      error->domain == WEBKIT_DOWNLOAD_ERROR)
    return webview::LoadFailure::Refused;
  return webview::LoadFailure::Network;
}

gboolean on_load_failed(WebKitWebView* web_view, WebKitLoadEvent, gchar* uri, GError* error, gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  disarm_load_deadline(web_view);
  // Stealing the flag means the next load starts without it.
  const bool timed_out = g_object_steal_data(G_OBJECT(web_view), kTimedOutKey) != nullptr;
  // Spell checking starts after a failed load just as after a finished one.
  window->platform().start_spell_checking();
  if (window->reloading_after_crash) {
    window->reloading_after_crash = false;
    std::fprintf(stderr, "error: reloading %s after the web content process ended failed: %s\n", uri,
                 error ? error->message : "unknown error");
  }
  // TRUE keeps the engine's own error page away in every case.
  if (!webview::shows_failure_page(failure_kind(error, timed_out))) return TRUE;
  // Only when the client supplies a page is the failure reported as handled here.
  return show_load_failed_page(web_view, *window, uri) ? TRUE : FALSE;
}

void on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer raw) {
  auto* window = static_cast<GtkAppWindow*>(raw);
  // STARTED and REDIRECTED arm the deadline, while COMMITTED, and any later event, disarm it
  // because an answer has arrived.
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_REDIRECTED)
    arm_load_deadline(web_view);  // a redirect starts a new wait
  else
    disarm_load_deadline(web_view);  // the answer came
  // committed_uri changes only here, so asks made while a load is pending still name the shown
  // document.
  if (event == WEBKIT_LOAD_COMMITTED) {
    const char* uri = webkit_web_view_get_uri(web_view);
    window->committed_uri = uri ? uri : "";
    window->client().page_changed();
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    window->reloading_after_crash = false;
    window->platform().start_spell_checking();
  }
}

// The download is cancelled at once. The decide-destination handler cancels again if that signal
// still comes, and returning TRUE there means no destination is picked.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // Nothing is ever saved: cancel before a destination is chosen.
  g_signal_connect(download, "decide-destination",
                   G_CALLBACK(guard([](WebKitDownload* download, gchar*, gpointer) -> gboolean {
                     webkit_download_cancel(download);
                     return TRUE;
                   })),
                   nullptr);
  webkit_download_cancel(download);
}

}  // namespace

void prepare_web_context(WebKitWebContext* context) {
  load_frame_messenger(context);
  g_signal_connect(context, "download-started", G_CALLBACK(guarded<&on_download_started>), nullptr);
}

WebKitWebView* create_web_view(GtkPlatform& platform, const WindowSpec& spec, GtkAppWindow& window) {
  const auto& record = spec.record;
  WebKitWebContext* context = platform.web_context();
  // route_scheme registers each scheme only once per context, so repeating it for every view is
  // harmless.
  for (const auto& scheme : spec.schemes) route_scheme(context, scheme);

  // Each view gets its own content manager, so one window's scripts never reach another's pages.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  for (const auto& script : spec.scripts) {
    WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                           nullptr);
    webkit_user_content_manager_add_script(content, user_script);
    webkit_user_script_unref(user_script);
  }

  // Developer extras default to off when the record does not say. Pages cannot open windows on
  // their own.
  WebKitSettings* settings = webkit_settings_new();
  g_object_set(settings, "enable-javascript", !record.javascript_disabled, "media-playback-requires-user-gesture",
               FALSE, "enable-tabs-to-links", TRUE, "enable-developer-extras", record.devtools.value_or(false),
               "enable-back-forward-navigation-gestures", FALSE, "javascript-can-open-windows-automatically", FALSE,
               // Camera and microphone exist for pages; each use still asks the user.
               "enable-media-stream", TRUE, nullptr);
  if (record.user_agent) webkit_settings_set_user_agent(settings, record.user_agent->c_str());

  // Media may play, sound included, without the user acting first.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
  // The view holds its own references to the policies, settings and content manager, so the local
  // ones are released below.
  auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                                "user-content-manager", content, "website-policies", policies,
                                                nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);

  receive_posted_messages(web_view, window);
  g_signal_connect(web_view, "decide-policy", G_CALLBACK(guarded<&on_decide_policy>), &window);
  g_signal_connect(web_view, "create", G_CALLBACK(guarded<&on_create>), &window);
  g_signal_connect(web_view, "permission-request", G_CALLBACK(guarded<&on_permission_request>), &window);
  g_signal_connect(web_view, "web-process-terminated", G_CALLBACK(guarded<&on_web_process_terminated>), &window);
  g_signal_connect(web_view, "load-failed", G_CALLBACK(guarded<&on_load_failed>), &window);
  g_signal_connect(web_view, "load-changed", G_CALLBACK(guarded<&on_load_changed>), &window);
  // No developer tools: the context menu never offers the inspector.
  g_signal_connect(web_view, "context-menu",
                   G_CALLBACK(guard([](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean {
                     // Only the first inspect-element item is removed. Returning FALSE lets the
                     // menu show.
                     GList* items = webkit_context_menu_get_items(menu);
                     for (GList* node = items; node; node = node->next) {
                       auto* entry = WEBKIT_CONTEXT_MENU_ITEM(node->data);
                       if (webkit_context_menu_item_get_stock_action(entry) ==
                           WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) {
                         webkit_context_menu_remove(menu, entry);
                         break;
                       }
                     }
                     return FALSE;
                   })),
                   nullptr);
  take_history_input(web_view);
  // Drag handling is connected only when the record enables it.
  if (record.drag_drop_enabled) take_drags(web_view, window);
  return web_view;
}

}  // namespace morvane::platform::gtk
