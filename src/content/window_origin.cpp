/*
 * Reduces an address to its origin text with Boost.URL. The scheme and host are lower-cased, and a
 * port is kept only when it differs from the scheme's default. A parse failure, a data: address,
 * an address without a host or an unusable port gives "null".
 */
#include "content/window_origin.hpp"

#include <boost/url/parse.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace morvane::content {

namespace {

constexpr std::string_view kOpaqueOrigin = "null";

// Only these schemes have a default port, so any port given with another scheme is written out.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 5> kDefaultPorts = {{
    {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443}, {"ftp", 21}}};

bool is_default_port(std::string_view scheme, unsigned long port) {
  return std::ranges::any_of(kDefaultPorts, [&](const auto& entry) {
    return entry.first == scheme && entry.second == port;
  });
}

// Schemes and host names compare without regard to case; the origin text uses lower case.
std::string lower_ascii(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

}  // namespace

std::string window_origin(std::string_view address) {
  const auto parsed = boost::urls::parse_uri(address);
  if (!parsed) return std::string(kOpaqueOrigin);
  const auto& url = *parsed;
  const std::string scheme = lower_ascii(url.scheme());
  if (scheme == "data" || !url.has_authority() || url.encoded_host().empty()) return std::string(kOpaqueOrigin);

  std::string origin = scheme + "://" + lower_ascii(url.encoded_host());
  if (url.has_port() && !url.port().empty()) {
    const std::string_view digits = url.port();
    unsigned long port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc{} || end != digits.data() + digits.size() || port > 65535)
      return std::string(kOpaqueOrigin);  // no web view loads such an address
    if (!is_default_port(scheme, port)) origin += ":" + std::to_string(port);
  }
  return origin;
}

}  // namespace morvane::content
