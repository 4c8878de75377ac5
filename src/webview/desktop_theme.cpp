/*
 * Maps the portal's color-scheme to a theme and falls back to the toolkit's own dark preference
 * when the desktop gave none.
 */
#include "webview/desktop_theme.hpp"

namespace morvane::webview {

std::optional<Theme> theme_for_color_scheme(std::uint32_t color_scheme) {
  switch (color_scheme) {
    case 1: return Theme::Dark;
    case 2: return Theme::Light;
    default: return std::nullopt;
  }
}

bool prefer_dark_theme(std::optional<Theme> desktop, bool toolkit_default) {
  return desktop ? *desktop == Theme::Dark : toolkit_default;
}

}  // namespace morvane::webview
