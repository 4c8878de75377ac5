/*
 * Tests the mapping of key presses and mouse buttons to a back or forward history step; nullopt
 * means the input is left to its usual use.
 */
#include "webview/history_step.hpp"

#include <gtest/gtest.h>

namespace morvane::webview {
namespace {

TEST(HistoryStep, AltArrowsAndTheBackForwardKeys) {
  struct Case {
    const char* name;
    const char* key;
    KeyModifiers modifiers;
    std::optional<HistoryStep> step;
  };
  // Alt must be the only modifier: adding Shift, Control or Super gives no step. The dedicated
  // back and forward keys need no modifier, and keypad arrows count like the main ones.
  const Case cases[] = {
      {"AltLeft", "Left", {.alt = true}, HistoryStep::Back},
      {"AltRight", "Right", {.alt = true}, HistoryStep::Forward},
      {"AltKeypadLeft", "KP_Left", {.alt = true}, HistoryStep::Back},
      {"AltKeypadRight", "KP_Right", {.alt = true}, HistoryStep::Forward},
      {"BackKey", "XF86Back", {}, HistoryStep::Back},
      {"ForwardKey", "XF86Forward", {}, HistoryStep::Forward},
      {"PlainLeftMovesTheCaret", "Left", {}, std::nullopt},
      {"ShiftAltLeftSelects", "Left", {.alt = true, .shift = true}, std::nullopt},
      {"ControlAltLeftIsTheDesktops", "Left", {.alt = true, .control = true}, std::nullopt},
      {"SuperAltLeft", "Left", {.alt = true, .super = true}, std::nullopt},
      {"AltUp", "Up", {.alt = true}, std::nullopt},
      {"AltBackspace", "BackSpace", {.alt = true}, std::nullopt},
  };
  // The case name is streamed into the failure message to tell failing cases apart.
  for (const auto& [name, key, modifiers, step] : cases) EXPECT_EQ(history_step_for_key(key, modifiers), step) << name;
}

TEST(HistoryStep, MouseSideButtons) {
  EXPECT_EQ(history_step_for_button(8), HistoryStep::Back);
  EXPECT_EQ(history_step_for_button(9), HistoryStep::Forward);
  // Only buttons 8 and 9 step. Every other number tried, including the nearby 7 and 10, gives
  // nothing.
  for (unsigned button : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 10u}) EXPECT_EQ(history_step_for_button(button), std::nullopt) << button;
}

}  // namespace
}  // namespace morvane::webview
