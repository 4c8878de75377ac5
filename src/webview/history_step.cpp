#include "webview/history_step.hpp"

namespace morvane::webview {

std::optional<HistoryStep> history_step_for_key(std::string_view key, KeyModifiers modifiers) {
  if (key == "XF86Back" && !modifiers.alt && !modifiers.control && !modifiers.shift) return HistoryStep::Back;
  if (key == "XF86Forward" && !modifiers.alt && !modifiers.control && !modifiers.shift) return HistoryStep::Forward;
  // Alt alone: with Shift or Control these keys select or move by words in a text field.
  if (!modifiers.alt || modifiers.control || modifiers.shift || modifiers.super) return std::nullopt;
  if (key == "Left" || key == "KP_Left") return HistoryStep::Back;
  if (key == "Right" || key == "KP_Right") return HistoryStep::Forward;
  return std::nullopt;
}

std::optional<HistoryStep> history_step_for_button(unsigned button) {
  if (button == 8) return HistoryStep::Back;
  if (button == 9) return HistoryStep::Forward;
  return std::nullopt;
}

}  // namespace morvane::webview
