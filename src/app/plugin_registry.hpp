#pragma once
// Plug-ins in registration order; registering a name again replaces the earlier plug-in in place.

#include "bridge/plugin.hpp"

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace morvane::app {

class PluginRegistry {
 public:
  void add(std::shared_ptr<bridge::Plugin> plugin);
  std::shared_ptr<bridge::Plugin> find(std::string_view name) const;
  std::vector<std::shared_ptr<bridge::Plugin>> all() const;  // a snapshot, in registration order

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<bridge::Plugin>> plugins_;
};

}  // namespace morvane::app
