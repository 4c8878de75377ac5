#pragma once
// Event names travel into page script and registry keys, so only a small alphabet is allowed.

#include <expected>
#include <string>
#include <string_view>

namespace morvane::webview {

// Letters, digits, "-", "/", ":" and "_"; anything else is refused with the text pages get.
std::expected<void, std::string> check_event_name(std::string_view name);

}  // namespace morvane::webview
