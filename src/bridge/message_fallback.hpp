#pragma once
// Calls posted as JSON text to the "ipc" message handler, when the bridge scheme is blocked:
// {"cmd", "callback", "error", "payload", "options": {"headers"}, "__BRIDGE_INVOKE_KEY__"}.

#include "bridge/command_call.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

struct PostedMessage {
  std::string_view text;
  std::string_view frame_url;  // address of the frame that posted it
  std::string_view window_label;
  std::string_view webview_label;
};

// The invoke key as the page's transport writes it: the envelope's first member, so it is read
// without parsing. None when the text does not begin that way.
std::optional<std::string_view> posted_invoke_key(std::string_view text);

// The call, or the parse error's text (to show with console_error_script()).
std::expected<CommandCall, std::string> parse_posted_message(const PostedMessage& message);

// "console.error(<text as a JSON string>)".
std::string console_error_script(std::string_view text);

}  // namespace morvane::bridge
