// Our URL schemes on the shared web context: each request goes to the client of the window whose
// web view made it, its body read only when the client wants it, and is finished exactly once.

#include "platform/gtk/callback_guard.hpp"
#include "platform/gtk/gtk_window.hpp"
#include "platform/gtk/web_view_setup.hpp"

#include <libsoup/soup.h>

#include <memory>

namespace morvane::platform::gtk {
namespace {

void finish(WebKitURISchemeRequest* request, SchemeResponse response) {
  if (response.dropped) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "dropped");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The engine reads the body from bytes that keep the answer's own buffer: no copy of a large answer.
  auto* body = new std::vector<std::uint8_t>(std::move(response.body));
  const auto size = static_cast<gint64>(body->size());
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             +[](gpointer body) { delete static_cast<std::vector<std::uint8_t>*>(body); },
                                             body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(reply.get(), value.c_str());
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

// Hands a request, its body read, to its window's client. The reply may come later (a command
// answering from a worker); the request is always finished once.
void deliver(GObjectPtr<WebKitURISchemeRequest> request, SchemeRequest call) {
  GtkAppWindow* window = GtkAppWindow::from_web_view(webkit_uri_scheme_request_get_web_view(request.get()));
  if (!window) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CLOSED, "the web view is gone");
    webkit_uri_scheme_request_finish_error(request.get(), error);
    g_error_free(error);
    return;
  }
  auto shared = std::make_shared<GObjectPtr<WebKitURISchemeRequest>>(std::move(request));
  window->client().scheme_request(std::move(call), [shared](SchemeResponse response) {
    if (*shared) finish(shared->get(), std::move(response));
    shared->reset();
  });
}

// What a body being read waits with.
struct PendingBody {
  GObjectPtr<WebKitURISchemeRequest> request;
  SchemeRequest call;
  GObjectPtr<GOutputStream> sink;
};

void body_read(GObject* sink, GAsyncResult* result, std::unique_ptr<PendingBody> pending) {
  GError* error = nullptr;
  g_output_stream_splice_finish(G_OUTPUT_STREAM(sink), result, &error);
  if (error) {
    webkit_uri_scheme_request_finish_error(pending->request.get(), error);
    g_error_free(error);
    return;
  }
  auto* memory = G_MEMORY_OUTPUT_STREAM(sink);
  const auto* data = static_cast<const std::uint8_t*>(g_memory_output_stream_get_data(memory));
  pending->call.body.insert(pending->call.body.end(), data, data + g_memory_output_stream_get_data_size(memory));
  deliver(std::move(pending->request), std::move(pending->call));
}

// What a small body may cost the UI thread: a copy of this many bytes that are already there.
constexpr gsize kBodyReadAtOnce = 64 * 1024;

enum class ReadAtOnce { Whole, Partly, Failed };

// Takes what the stream holds without waiting, up to the limit. A command's body is usually a few
// bytes in memory: reading it here saves a round through a thread and back.
ReadAtOnce read_without_waiting(GInputStream* body, std::vector<std::uint8_t>& into, GError** error) {
  if (!G_IS_POLLABLE_INPUT_STREAM(body) || !g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(body)))
    return ReadAtOnce::Partly;
  std::uint8_t chunk[8192];
  while (into.size() < kBodyReadAtOnce) {
    GError* failure = nullptr;
    const gssize got =
        g_pollable_input_stream_read_nonblocking(G_POLLABLE_INPUT_STREAM(body), chunk, sizeof chunk, nullptr, &failure);
    if (got == 0) return ReadAtOnce::Whole;
    if (got < 0) {
      if (g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
        g_error_free(failure);
        return ReadAtOnce::Partly;
      }
      g_propagate_error(error, failure);
      return ReadAtOnce::Failed;
    }
    into.insert(into.end(), chunk, chunk + got);
  }
  return ReadAtOnce::Partly;
}

// A small body that is already there is taken at once; the rest of a larger one (or one still
// coming) is copied off the main thread, so a page's large body never holds up the window.
void read_body_then_deliver(GObjectPtr<WebKitURISchemeRequest> request, SchemeRequest call,
                            GObjectPtr<GInputStream> body) {
  GError* error = nullptr;
  switch (read_without_waiting(body.get(), call.body, &error)) {
    case ReadAtOnce::Whole:
      g_input_stream_close(body.get(), nullptr, nullptr);
      deliver(std::move(request), std::move(call));
      return;
    case ReadAtOnce::Failed:
      webkit_uri_scheme_request_finish_error(request.get(), error);
      g_error_free(error);
      return;
    case ReadAtOnce::Partly:
      break;
  }
  auto* pending = new PendingBody{std::move(request), std::move(call),
                                  GObjectPtr<GOutputStream>(g_memory_output_stream_new_resizable())};
  g_output_stream_splice_async(
      pending->sink.get(), body.get(),
      static_cast<GOutputStreamSpliceFlags>(G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE | G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET),
      G_PRIORITY_DEFAULT, nullptr,
      +[](GObject* sink, GAsyncResult* result, gpointer raw) {
        std::unique_ptr<PendingBody> pending(static_cast<PendingBody*>(raw));
        run_guarded([&] { body_read(sink, result, std::move(pending)); });
      },
      pending);
}

void on_scheme_request(WebKitURISchemeRequest* raw, gpointer) {
  GObjectPtr<WebKitURISchemeRequest> request(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(raw)));
  GtkAppWindow* window = GtkAppWindow::from_web_view(webkit_uri_scheme_request_get_web_view(raw));
  if (!window) {
    deliver(std::move(request), {});
    return;
  }
  SchemeRequest call;
  call.scheme = webkit_uri_scheme_request_get_scheme(raw);
  call.url = webkit_uri_scheme_request_get_uri(raw);
  const char* method = webkit_uri_scheme_request_get_http_method(raw);
  call.method = method ? method : "GET";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(raw)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char *name = nullptr, *value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) call.headers.emplace_back(name, value);
  }
  // The client looks at the head first: a body is read only for a request that may run.
  if (auto answer = window->client().answer_from_head(call)) {
    finish(raw, std::move(*answer));
    return;
  }
  if (GObjectPtr<GInputStream> body{webkit_uri_scheme_request_get_http_body(raw)}) {
    read_body_then_deliver(std::move(request), std::move(call), std::move(body));
    return;
  }
  deliver(std::move(request), std::move(call));
}

}  // namespace

void route_scheme(WebKitWebContext* context, const std::string& scheme) {
  // A scheme can be registered only once per context, yet every web view asks for its schemes.
  const std::string key = "morvane-scheme-" + scheme;
  if (g_object_get_data(G_OBJECT(context), key.c_str())) return;
  g_object_set_data(G_OBJECT(context), key.c_str(), GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), guarded<&on_scheme_request>, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace morvane::platform::gtk
