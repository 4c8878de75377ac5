#include "config/app_config.hpp"

#include <boost/url/parse.hpp>

namespace morvane::config {

nlohmann::json AppConfig::plugin_settings(std::string_view name) const {
  const auto found = plugins.find(std::string(name));
  return found == plugins.end() ? nlohmann::json() : found->second;
}

std::expected<Configuration, std::string> build_configuration(std::string_view service_url) {
  const auto url = boost::urls::parse_absolute_uri(service_url);
  if (!url) return std::unexpected("invalid service address \"" + std::string(service_url) + "\": " + url.error().message());
  if ((url->scheme() != "http" && url->scheme() != "https") || !url->has_authority() || url->host().empty() ||
      url->path() != "/" || url->has_query() || url->has_fragment())
    return std::unexpected("the service address must be an http or https root URL ending in \"/\", got \"" +
                           std::string(service_url) + "\"");

  Configuration out;
  out.config.app.windows.push_back(main_window_config(service_url));
  auto version = SemVer::parse(out.config.version);
  if (!version) return std::unexpected("invalid version \"" + out.config.version + "\": " + version.error());
  out.package.version = *version;
  return out;
}

}  // namespace morvane::config
