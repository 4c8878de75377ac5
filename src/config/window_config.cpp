#include "config/window_config.hpp"

namespace morvane::config {

WindowConfig main_window_config(std::string_view service_url) {
  WindowConfig w;
  w.label = "main";
  w.create = true;
  w.url = {WindowUrl::Kind::External, std::string(service_url)};
  w.drag_drop_enabled = true;
  w.center = true;
  w.width = 1280.0;
  w.height = 860.0;
  w.min_width = 420.0;
  w.min_height = 600.0;
  w.title = "Morvane";
  // Every other setting keeps its neutral default (see WindowConfig).
  return w;
}

}  // namespace morvane::config
