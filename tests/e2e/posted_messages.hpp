#pragma once
// What pages post to the app's "ipc" handler, overheard on the way in: the invoke key shows in
// the posted text, so a test can hand it to a page that should not have it.

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace morvane::e2e {

// Calls `seen` with the text of every message posted to the handler while it lives. The app's own
// handler still gets each message.
class PostedMessageTap {
 public:
  explicit PostedMessageTap(std::function<void(const std::string&)> seen) : seen_(std::move(seen)) {
    signal_ = g_signal_lookup("user-message-received", WEBKIT_TYPE_WEB_VIEW);
    hook_ = g_signal_add_emission_hook(signal_, 0, &PostedMessageTap::on_message, this, nullptr);
  }
  ~PostedMessageTap() { g_signal_remove_emission_hook(signal_, hook_); }
  PostedMessageTap(const PostedMessageTap&) = delete;
  PostedMessageTap& operator=(const PostedMessageTap&) = delete;

 private:
  static gboolean on_message(GSignalInvocationHint*, guint count, const GValue* values, gpointer raw) {
    if (count < 2) return TRUE;
    auto* message = WEBKIT_USER_MESSAGE(g_value_get_object(&values[1]));
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ays)"))) return TRUE;
    GVariant* body = g_variant_get_child_value(parameters, 0);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(body, &size, 1));
    static_cast<PostedMessageTap*>(raw)->seen_(std::string(bytes ? bytes : "", size));
    g_variant_unref(body);
    return TRUE;
  }

  std::function<void(const std::string&)> seen_;
  guint signal_ = 0;
  gulong hook_ = 0;
};

// The invoke key in a posted text, or an empty text.
inline std::string invoke_key_in(const std::string& text) {
  const auto message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_object() && message.contains("__BRIDGE_INVOKE_KEY__") && message["__BRIDGE_INVOKE_KEY__"].is_string())
    return message["__BRIDGE_INVOKE_KEY__"].get<std::string>();
  return {};
}

}  // namespace morvane::e2e
