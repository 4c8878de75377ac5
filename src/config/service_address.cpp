/*
 * Accepts only an absolute http or https URL with a non-empty host, exactly the path "/" and no
 * query or fragment; otherwise it returns a message naming the address.
 */
#include "config/service_address.hpp"

#include <boost/url/parse.hpp>

namespace morvane::config {

std::expected<void, std::string> check_service_address(std::string_view address) {
  const auto url = boost::urls::parse_absolute_uri(address);
  if (!url) return std::unexpected("invalid service address \"" + std::string(address) + "\": " + url.error().message());
  if ((url->scheme() != "http" && url->scheme() != "https") || !url->has_authority() || url->host().empty() ||
      url->path() != "/" || url->has_query() || url->has_fragment())
    return std::unexpected("the service address must be an http or https root URL ending in \"/\", got \"" +
                           std::string(address) + "\"");
  return {};
}

}  // namespace morvane::config
