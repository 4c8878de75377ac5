/*
 * Keeps plug-ins in a vector behind a mutex, with at most one plug-in per name. Each method takes
 * the lock, so calls may come from any thread.
 */
#include "app/plugin_registry.hpp"

#include <algorithm>

namespace morvane::app {

void PluginRegistry::add(std::shared_ptr<bridge::Plugin> plugin) {
  std::lock_guard lock(mutex_);
  // Replacing in place keeps the old plug-in's position in the registration order.
  const auto same = std::ranges::find_if(plugins_, [&](const auto& p) { return p->name() == plugin->name(); });
  if (same != plugins_.end())
    *same = std::move(plugin);
  else
    plugins_.push_back(std::move(plugin));
}

std::shared_ptr<bridge::Plugin> PluginRegistry::find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  const auto found = std::ranges::find_if(plugins_, [&](const auto& p) { return p->name() == name; });
  return found == plugins_.end() ? nullptr : *found;
}

std::vector<std::shared_ptr<bridge::Plugin>> PluginRegistry::all() const {
  std::lock_guard lock(mutex_);
  // Returns a copy, so callers can walk the plug-ins without holding the lock while others add to
  // it.
  return plugins_;
}

}  // namespace morvane::app
