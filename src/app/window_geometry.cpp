/*
 * Centres a window by working in whole physical pixels and then converting back to logical points.
 */
#include "app/window_geometry.hpp"

namespace morvane::app {

LogicalPosition centered_position(double inner_width, double inner_height, const WorkArea& area, double scale) {
  const auto w = static_cast<std::int32_t>(static_cast<std::uint32_t>(inner_width * scale));
  const auto h = static_cast<std::int32_t>(static_cast<std::uint32_t>(inner_height * scale));
  const auto aw = static_cast<std::int32_t>(area.width);
  const auto ah = static_cast<std::int32_t>(area.height);
  // Example: an 800×600 window at scale 2 on a 2560×1440 area at the origin is 1600×1200 pixels.
  // This gives x=480 and y=120, or (240, 60) in points. A 1600-pixel window on a 1000-pixel area
  // gives x=-300.
  const std::int32_t x = area.x + (aw - w) / 2;
  const std::int32_t y = area.y + (ah - h) / 2;
  return {x / scale, y / scale};
}

}  // namespace morvane::app
