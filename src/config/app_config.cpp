/*
 * Checks the service address, then builds the fixed configuration around a main window opened on
 * it and parses the configuration's version text into the package information, so the two agree.
 */
#include "config/app_config.hpp"

#include "config/service_address.hpp"

namespace morvane::config {

nlohmann::json AppConfig::plugin_settings(std::string_view name) const {
  const auto found = plugins.find(std::string(name));
  return found == plugins.end() ? nlohmann::json() : found->second;
}

std::expected<Configuration, std::string> build_configuration(std::string_view service_url) {
  // Checked first, so no window is ever built on a bad address.
  if (auto valid = check_service_address(service_url); !valid) return std::unexpected(valid.error());

  Configuration out;
  out.config.app.windows.push_back(main_window_config(service_url));
  auto version = SemVer::parse(out.config.version);
  if (!version) return std::unexpected("invalid version \"" + out.config.version + "\": " + version.error());
  out.package.version = *version;
  return out;
}

}  // namespace morvane::config
