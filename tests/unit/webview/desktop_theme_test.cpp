/*
 * Checks how the desktop's colour-scheme value combines with the toolkit's own default to decide
 * whether a dark theme is preferred. theme_for_color_scheme turns the raw value into a theme and
 * prefer_dark_theme applies it. 1 forces dark, 2 forces light, and 0 or any other value keeps the
 * toolkit default.
 */
#include "webview/desktop_theme.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace morvane::webview {
namespace {

struct ColorSchemeCase {
  std::string name;
  std::uint32_t color_scheme;
  bool toolkit_default;
  bool prefer_dark;

  // Lets gtest print a case by its name instead of as raw bytes.
  friend void PrintTo(const ColorSchemeCase& c, std::ostream* out) { *out << c.name; }
};

class DesktopTheme : public testing::TestWithParam<ColorSchemeCase> {};

TEST_P(DesktopTheme, ToolkitPrefersDarkOnlyWhenTheDesktopSaysSoOrLeavesItToTheToolkit) {
  const auto& c = GetParam();
  EXPECT_EQ(prefer_dark_theme(theme_for_color_scheme(c.color_scheme), c.toolkit_default), c.prefer_dark);
}

// The suffix lambda uses each case's name as its test name; the values 3 and 0xffffffff check that
// values beyond the known ones fall back to the toolkit default.
INSTANTIATE_TEST_SUITE_P(
    PortalValues, DesktopTheme,
    testing::Values(ColorSchemeCase{"DarkOverToolkitLight", 1, false, true},
                    ColorSchemeCase{"DarkWithToolkitDark", 1, true, true},
                    ColorSchemeCase{"LightOverToolkitDark", 2, true, false},
                    ColorSchemeCase{"LightWithToolkitLight", 2, false, false},
                    ColorSchemeCase{"NoPreferenceKeepsToolkitLight", 0, false, false},
                    ColorSchemeCase{"NoPreferenceKeepsToolkitDark", 0, true, true},
                    ColorSchemeCase{"UnknownValueKeepsToolkitDark", 3, true, true},
                    ColorSchemeCase{"UnknownValueKeepsToolkitLight", 0xffffffffu, false, false}),
    [](const testing::TestParamInfo<ColorSchemeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace morvane::webview
