#pragma once
// Which user inputs move through the view's history: the browser convention of Alt+Left and
// Alt+Right, the keyboard's own Back and Forward keys, and the mouse's back and forward buttons.

#include <optional>
#include <string_view>

namespace morvane::webview {

enum class HistoryStep { Back, Forward };

struct KeyModifiers {
  bool alt = false;
  bool control = false;
  bool shift = false;
  bool super = false;
};

// `key` is the key's name as X names it ("Left", "KP_Left", "XF86Back").
std::optional<HistoryStep> history_step_for_key(std::string_view key, KeyModifiers modifiers);

// `button` is the X button number (8 back, 9 forward).
std::optional<HistoryStep> history_step_for_button(unsigned button);

}  // namespace morvane::webview
