// The floor the app is compared with: a plain window holding one web view, nothing else. Its
// "bench" scheme answers every request at once, the cheapest a custom scheme can be:
//   bench://localhost/call       a small JSON answer (the round trip of a command)
//   bench://localhost/big        10 MiB of bytes
//   bench://localhost/page.html  the page given as the second argument, as local content
// A page that sets its title to "result:<text>" ends the program with <text> on standard output.
// Usage: bare_webkit <address to load> [page file]
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr gsize kBigAnswer = 10u << 20;
std::string local_page;

void answer(WebKitURISchemeRequest* request, GBytes* body, const char* type) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void on_bench_request(WebKitURISchemeRequest* request, gpointer) {
  const std::string path = webkit_uri_scheme_request_get_path(request);
  GBytes* body = nullptr;
  const char* type = "application/json";
  if (path == "/big") {
    static GBytes* big = g_bytes_new_take(g_malloc0(kBigAnswer), kBigAnswer);
    body = g_bytes_ref(big);
    type = "application/octet-stream";
  } else if (path == "/page.html") {
    body = g_bytes_new(local_page.data(), local_page.size());
    type = "text/html";
  } else {
    body = g_bytes_new_static("null", 4);
  }
  answer(request, body, type);
  g_bytes_unref(body);
}

void on_title(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  if (!title || std::strncmp(title, "result:", 7) != 0) return;
  std::printf("%s\n", title + 7);
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <address> [page file]\n", argv[0]);
    return 2;
  }
  if (argc > 2) {
    gchar* text = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(argv[2], &text, &size, nullptr)) return 2;
    local_page.assign(text, size);
    g_free(text);
  }
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", on_bench_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), nullptr);
  const auto quit = +[](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  };
  g_unix_signal_add(SIGTERM, quit, nullptr);
  g_unix_signal_add(SIGINT, quit, nullptr);

  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  gtk_main();
  return 0;
}
