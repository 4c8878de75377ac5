#include "app/window_geometry.hpp"

#include <gtest/gtest.h>

namespace morvane::app {
namespace {

struct CentringCase {
  WorkArea area;
  double scale;
  LogicalPosition expected;
};

TEST(WindowGeometry, CentresTheInnerSizeOnTheWorkArea) {
  const CentringCase cases[] = {
      // 1440 x 875 points at scale 2 with origin (0, 25): (160, 65) pixels, (80, 32.5) points.
      {{0, 50, 2880, 1750}, 2.0, {80.0, 32.5}},
      // Narrower than the window: it overhangs both edges equally.
      {{0, 0, 1000, 900}, 1.0, {-140.0, 20.0}},
      {{0, 0, 1920, 1080}, 1.0, {320.0, 110.0}},
      // Odd differences truncate toward zero, also when negative.
      {{0, 0, 1279, 859}, 1.0, {0.0, 0.0}},
      {{10, 0, 1000, 861}, 1.0, {-130.0, 0.0}},
  };
  for (const auto& c : cases) {
    const auto position = centered_position(1280, 860, c.area, c.scale);
    EXPECT_DOUBLE_EQ(position.x, c.expected.x) << c.area.width << "x" << c.area.height;
    EXPECT_DOUBLE_EQ(position.y, c.expected.y) << c.area.width << "x" << c.area.height;
  }
}

}  // namespace
}  // namespace morvane::app
