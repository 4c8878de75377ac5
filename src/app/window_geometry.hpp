#pragma once
// Where a centred window goes on its monitor.

#include <cstdint>

namespace morvane::app {

struct WorkArea {
  std::int32_t x = 0, y = 0;          // physical pixels
  std::uint32_t width = 0, height = 0;  // physical pixels
};

struct LogicalPosition {
  double x = 0, y = 0;
};

// Centres a window of the given inner size (logical points) on the work area (physical pixels)
// at the monitor's scale: integer arithmetic in physical pixels, truncating toward zero, then back
// to points. A window wider than the work area overhangs both edges equally.
LogicalPosition centered_position(double inner_width, double inner_height, const WorkArea& area, double scale);

}  // namespace morvane::app
