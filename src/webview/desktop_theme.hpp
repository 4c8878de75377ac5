#pragma once
// The desktop's light or dark choice, as the settings portal reports it, and what the toolkit's
// own dark preference becomes with it.

#include "webview/page_event.hpp"

#include <cstdint>
#include <optional>

namespace morvane::webview {

// The portal's org.freedesktop.appearance color-scheme: 1 asks for dark, 2 for light. 0 (no
// preference) and any value a later portal may add leave the choice to the toolkit's theme.
std::optional<Theme> theme_for_color_scheme(std::uint32_t color_scheme);

// Whether the toolkit should prefer its dark variant: the desktop's choice when it made one,
// otherwise what the toolkit's own settings said before the desktop was asked.
bool prefer_dark_theme(std::optional<Theme> desktop, bool toolkit_default);

}  // namespace morvane::webview
