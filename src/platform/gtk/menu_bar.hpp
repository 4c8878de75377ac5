#pragma once
// Renders the core's menu model as a GtkMenuBar whose standard actions act on one window.

#include "app/menu_model.hpp"

#include <gtk/gtk.h>

namespace morvane::platform::gtk {

class GtkAppWindow;

class MenuBarBuilder {
 public:
  explicit MenuBarBuilder(GtkAppWindow& window) : window_(window) {}
  GtkWidget* build(const app::Menu& menu);

 private:
  GtkWidget* item(const app::MenuItem& model);
  GtkAppWindow& window_;
};

}  // namespace morvane::platform::gtk
