// Loaded into every web content process. Gives each document's window a frozen `ipc` object whose
// postMessage hands the posted text to the app together with the address of the document that
// posted it. The address is read from that very document, with the engine's own getter captured
// before any page script ran: not from the frame, whose address moves to the next page as soon as
// a navigation starts while the old document still runs.
#include <webkit2/webkit-web-extension.h>

#include <new>

namespace {

constexpr char kMessageName[] = "morvane-bridge-message";

// Made in the page's world before its scripts run; page script cannot reach or change what it uses.
constexpr char kDocumentAddressReader[] = R"(
(() => {
  const apply = Reflect.apply;
  const address = Object.getOwnPropertyDescriptor(Document.prototype, "URL").get;
  const thisDocument = document;
  return () => apply(address, thisDocument, []);
})())";

// What one document's postMessage is bound to.
struct Binding {
  GWeakRef page;
  JSCValue* document_address = nullptr;  // a function returning the document's address
};

void free_binding(gpointer raw) {
  auto* binding = static_cast<Binding*>(raw);
  g_weak_ref_clear(&binding->page);
  if (binding->document_address) g_object_unref(binding->document_address);
  delete binding;
}

// The posting document's address, or an empty text when it cannot be told for certain.
gchar* posting_address(const Binding& binding) {
  JSCValue* address = jsc_value_function_call(binding.document_address, G_TYPE_NONE);
  JSCContext* context = jsc_value_get_context(binding.document_address);
  gchar* text = nullptr;
  if (jsc_context_get_exception(context))
    jsc_context_clear_exception(context);
  else if (address && jsc_value_is_string(address))
    text = jsc_value_to_string(address);
  if (address) g_object_unref(address);
  return text ? text : g_strdup("");
}

void post_message(JSCValue* text, gpointer raw) {
  auto* binding = static_cast<Binding*>(raw);
  if (!jsc_value_is_string(text)) return;
  auto* page = static_cast<WebKitWebPage*>(g_weak_ref_get(&binding->page));
  if (!page) return;
  // The exact UTF-8 bytes, NULs included: what the app checks is what it parses.
  GBytes* bytes = jsc_value_to_string_as_bytes(text);
  GVariant* body = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
  g_bytes_unref(bytes);
  gchar* address = posting_address(*binding);
  GVariant* parameters = g_variant_new("(@ays)", body, address);
  g_free(address);
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kMessageName, parameters), nullptr, nullptr,
                                       nullptr);
  g_object_unref(page);
}

// A new document's window: bind a fresh `ipc` to that document before page script runs.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* reader = jsc_context_evaluate(context, kDocumentAddressReader, -1);
  if (jsc_context_get_exception(context) || !jsc_value_is_function(reader)) {
    // Without a way to tell this document's address, it gets no handler: nothing it posts could be judged.
    jsc_context_clear_exception(context);
    g_object_unref(reader);
    g_object_unref(context);
    return;
  }
  auto* binding = new (std::nothrow) Binding;
  if (!binding) {
    g_object_unref(reader);
    g_object_unref(context);
    return;
  }
  g_weak_ref_init(&binding->page, page);
  binding->document_address = reader;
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
