#pragma once
// The default window icon: raw pixels, 4 bytes per pixel (red, green, blue, alpha), rows top down.

#include <cstdint>
#include <span>

namespace morvane::config {

struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::span<const std::uint8_t> rgba;
};

// Generated at build time from icons/32x32.png.
WindowIcon default_window_icon();

}  // namespace morvane::config
