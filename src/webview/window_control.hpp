#pragma once
// What the "window" plug-in asks of the window system. The app implements it; calls arrive on a
// worker thread, so the implementation moves the work to the UI thread itself.

#include <string_view>

namespace morvane::webview {

class WindowControl {
 public:
  virtual ~WindowControl() = default;

  // Zooms the window with that label, or returns it to its normal size.
  virtual void toggle_maximize(std::string_view window_label) = 0;
};

}  // namespace morvane::webview
