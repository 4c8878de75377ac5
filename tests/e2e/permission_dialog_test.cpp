// What the camera and microphone question tells the user when a frame of another site asks.
#include "app_driver.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace morvane::e2e {
namespace {

// Scans every toplevel and returns the last visible message dialog in list order, or nullptr if
// none is shown. Only the list is freed; its windows are not referenced by it.
GtkMessageDialog* open_message_dialog() {
  GtkMessageDialog* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node; node = node->next)
    if (GTK_IS_MESSAGE_DIALOG(node->data) && gtk_widget_get_visible(GTK_WIDGET(node->data)))
      found = GTK_MESSAGE_DIALOG(node->data);
  g_list_free(toplevels);
  return found;
}

// g_object_get hands back a copy of the string, freed here; an unset property gives an empty text.
std::string text_property(GtkMessageDialog* dialog, const char* name) {
  gchar* text = nullptr;
  g_object_get(dialog, name, &text, nullptr);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// The camera is asked for by a frame of another site inside the service page; the question names
// the page's origin and says a frame may be the one asking.
TEST(PermissionDialog, AFramesAskNamesThePageAndSaysAFrameMayBeAsking) {
  TestServer service;
  TestServer frame_site;
  frame_site.page("/frame", {200, "text/html", R"(<!DOCTYPE html><script>
    navigator.mediaDevices.getUserMedia({ video: true }).then(
      (stream) => { stream.getTracks().forEach((t) => t.stop()); parent.postMessage('granted', '*'); },
      (error) => parent.postMessage(error.name, '*'));
  </script>)", {}});
  service.page("/", {200, "text/html", R"(<!DOCTYPE html><p>service</p><script>
    window.outcome = null;
    addEventListener('message', (e) => { window.outcome = e.data; });
  </script>)", {}});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    // Mock capture devices let the request reach the permission question without a real camera.
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(app.web_view()), TRUE);
    // allow = 'camera' lets the cross-site frame ask at all; without it the request would be
    // refused before any dialog.
    app.js("const f = document.createElement('iframe'); f.allow = 'camera'; f.src = " +
           nlohmann::json(frame_site.url("/frame")).dump() + "; document.body.append(f); return true;");
    GtkMessageDialog* dialog = nullptr;
    // The dialog appears once the frame has loaded and asked.
    ASSERT_TRUE(app.wait_until([&] { return (dialog = open_message_dialog()) != nullptr; }));
    EXPECT_EQ(text_property(dialog, "text"), "Allow " + service.origin() + " to use your camera?");
    EXPECT_EQ(text_property(dialog, "secondary-text"),
              "The request comes from the page at " + service.origin() +
                  " or from a frame of another site shown inside it.");
    // Rejecting makes the frame's request fail, and the frame posts the error's name to the page.
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    EXPECT_EQ(app.wait_js("return window.outcome;", "\"NotAllowedError\""), "\"NotAllowedError\"");
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e

namespace morvane::e2e {
namespace {

// A screen capture request is put to the user as a question about the screen.
TEST(PermissionDialog, AScreenCaptureIsAskedForAsTheScreen) {
  TestServer service;
  service.page("/", {200, "text/html", R"(<!DOCTYPE html>
    <style>html, body { margin: 0; height: 100%; } button { width: 100%; height: 100%; }</style>
    <button id=share>share</button><script>
    window.outcome = null;
    document.getElementById('share').addEventListener('click', () => {
      navigator.mediaDevices.getDisplayMedia({ video: true }).then(
        (stream) => { stream.getTracks().forEach((t) => t.stop()); window.outcome = 'granted'; },
        (error) => { window.outcome = error.name; });
    });
  </script>)", {}});
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    ASSERT_TRUE(app.wait_loaded(service.url()));
    webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(app.web_view()), TRUE);
    // A real click: the page may ask for the screen only while the user acts.
    gdk_display_flush(gdk_display_get_default());
    // A real click through xdotool at (640,500) in the window, inside the full-page button:
    // getDisplayMedia is refused unless the user is acting. The flush before it lets the X server
    // know the window's current state.
    ASSERT_EQ(run_command("xdotool mousemove --window " + std::to_string(app.x_window()) + " 640 500 click 1"), 0);
    GtkMessageDialog* dialog = nullptr;
    // On timeout the page's outcome shows whether the request was refused before any question was
    // asked.
    ASSERT_TRUE(app.wait_until([&] { return (dialog = open_message_dialog()) != nullptr; }, 10s))
        << "outcome: " << app.js("return window.outcome;");
    EXPECT_EQ(text_property(dialog, "text"), "Allow " + service.origin() + " to use your screen?");
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
    EXPECT_EQ(app.wait_js("return window.outcome;", "\"NotAllowedError\""), "\"NotAllowedError\"");
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
