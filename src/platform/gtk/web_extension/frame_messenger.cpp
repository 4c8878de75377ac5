// Loaded into every web content process. Gives each frame's window a frozen `ipc` object whose
// postMessage hands the posted text to the app together with the address of the document that
// posted it, as this process knows it: the frame the function was made for, read when the call
// happens. A function that outlives its document (kept by another frame, or called while a newer
// document is being set up) sends no address, and the app refuses its message.
#include <webkit2/webkit-web-extension.h>

#include <new>

namespace {

constexpr char kMessageName[] = "morvane-bridge-message";
constexpr char kDocumentKey[] = "morvane-document";

// What a page's postMessage is bound to: one frame and the document it had when the function was made.
struct Binding {
  GWeakRef page;
  GWeakRef frame;
  guint document = 0;
};

void free_binding(gpointer raw) {
  auto* binding = static_cast<Binding*>(raw);
  g_weak_ref_clear(&binding->page);
  g_weak_ref_clear(&binding->frame);
  delete binding;
}

guint document_of(WebKitFrame* frame) { return GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(frame), kDocumentKey)); }

// The posting document's address, or an empty text when it cannot be told for certain.
const char* posting_address(WebKitFrame* frame, guint document) {
  if (!frame || document_of(frame) != document) return "";
  const char* uri = webkit_frame_get_uri(frame);
  return uri ? uri : "";
}

void post_message(JSCValue* text, gpointer raw) {
  auto* binding = static_cast<Binding*>(raw);
  if (!jsc_value_is_string(text)) return;
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page));
  if (!page) return;
  auto* frame = static_cast<WebKitFrame*>(g_weak_ref_get(&binding->frame));
  // The exact UTF-8 bytes, NULs included: what the app checks is what it parses.
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  GVariant* body = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  GVariant* parameters = g_variant_new("(@ays)", body, posting_address(frame, binding->document));
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, parameters), nullptr, nullptr,
                                       nullptr);
  if (frame) g_object_unref(frame);
  g_object_unref(page);
}

// A new document's window: number the document and bind a fresh `ipc` to it before page script runs.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  const guint document = document_of(frame) + 1;
  g_object_set_data(G_OBJECT(frame), kDocumentKey, GUINT_TO_POINTER(document));

  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  auto* binding = new (std::nothrow) Binding;
  if (!binding) {
    g_object_unref(context);
    return;
  }
  g_weak_ref_init(&binding->page, page);
  g_weak_ref_init(&binding->frame, frame);
  binding->document = document;
  JSCValue* post = jsc_value_new_function(context, "postMessage", G_CALLBACK(post_message), binding, free_binding,
                                          G_TYPE_NONE, 1, JSC_TYPE_VALUE);
  JSCValue* ipc = jsc_value_new_object(context, nullptr, nullptr);
  jsc_value_object_define_property_data(ipc, "postMessage", JSC_VALUE_PROPERTY_ENUMERABLE, post);
  JSCValue* freeze = jsc_context_evaluate(context, "Object.freeze", -1);
  JSCValue* frozen = jsc_value_function_call(freeze, JSC_TYPE_VALUE, ipc, G_TYPE_NONE);
  JSCValue* window = jsc_context_get_global_object(context);
  // Neither writable nor configurable: page script cannot swap it for its own.
  jsc_value_object_define_property_data(window, "ipc", static_cast<JSCValuePropertyFlags>(0), ipc);
  g_object_unref(window);
  g_object_unref(frozen);
  g_object_unref(freeze);
  g_object_unref(ipc);
  g_object_unref(post);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(on_window_object_cleared),
                   nullptr);
}
