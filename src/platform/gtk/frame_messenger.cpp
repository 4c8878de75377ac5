/*
 * Carries messages posted by page script to the app: load_frame_messenger points a web context at
 * the folder that holds the web process extension, and receive_posted_messages connects a view's
 * user-message-received signal to on_user_message, which unpacks the "(ays)" body and frame
 * address and passes them to the window's client.
 */
#include "platform/gtk/frame_messenger.hpp"

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/gtk_window.hpp"

#include <cstdio>
#include <string>
#include <string_view>

namespace morvane::platform::gtk {
namespace {

constexpr char kMessageName[] = "morvane-bridge-message";
constexpr char kExtensionFile[] = "libmorvane-frame-messenger.so";

std::string executable_folder() {
  // If the link cannot be read, the folder is empty, so the candidates below start from the
  // filesystem root.
  gchar* path = g_file_read_link("/proc/self/exe", nullptr);
  if (!path) return {};
  gchar* folder = g_path_get_dirname(path);
  std::string result = folder;
  g_free(folder);
  g_free(path);
  return result;
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer raw) {
  // Returning FALSE leaves messages with other names to other handlers; TRUE marks this one
  // handled even when malformed parameters make it dropped.
  if (g_strcmp0(webkit_user_message_get_name(message), kMessageName) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ays)"))) return TRUE;
  GVariant* body = g_variant_get_child_value(parameters, 0);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(body, &size, 1));
  const char* frame_url = nullptr;
  g_variant_get_child(parameters, 1, "&s", &frame_url);
  // Read in place: the client checks the invoke key before anything is copied.
  static_cast<GtkAppWindow*>(raw)->client().script_message(std::string_view(bytes ? bytes : "", size), frame_url);
  g_variant_unref(body);
  return TRUE;
}

}  // namespace

void load_frame_messenger(WebKitWebContext* context) {
  const std::string folder = executable_folder();
  // The build-tree folder is tried before the install folder, and the first one holding the
  // extension as a regular file is used.
  for (const std::string& candidate : {folder + "/web-extensions", folder + "/../" MORVANE_WEB_EXTENSION_DIR}) {
    if (g_file_test((candidate + "/" + kExtensionFile).c_str(), G_FILE_TEST_IS_REGULAR)) {
      webkit_web_context_set_web_extensions_directory(context, candidate.c_str());
      return;
    }
  }
  std::fprintf(stderr, "morvane: %s was not found beside the executable; messages posted by pages are refused\n",
               kExtensionFile);
}

void receive_posted_messages(WebKitWebView* web_view, GtkAppWindow& window) {
  g_signal_connect(web_view, "user-message-received", G_CALLBACK(guarded<&on_user_message>), &window);
}

}  // namespace morvane::platform::gtk
