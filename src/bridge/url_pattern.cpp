#include "bridge/url_pattern.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>
#include <charconv>

namespace morvane::bridge {
namespace {

std::string ascii_lower(std::string_view text) {
  std::string lowered(text);
  std::ranges::transform(lowered, lowered.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool is_special(std::string_view scheme) { return default_port(scheme) || scheme == "file"; }

// The address's parts as compared: scheme and host lower-cased, port defaulted, path never empty
// for the schemes whose path is at least "/".
struct ComparedParts {
  std::string scheme;
  std::string host;
  std::optional<std::uint16_t> port;
  std::string path;
};

std::expected<ComparedParts, std::string> compared_parts(const boost::urls::url_view& url) {
  if (!url.has_authority()) return std::unexpected("has no host");
  // After a host the path is empty or begins with "/"; the URL parser lets "h:80x/" through as
  // port 80 and path "x/".
  if (!url.encoded_path().empty() && !url.encoded_path().starts_with('/'))
    return std::unexpected("has a malformed host or port");
  ComparedParts parts{ascii_lower(url.scheme()), ascii_lower(url.encoded_host()), std::nullopt,
                      std::string(url.encoded_path())};
  if (parts.host.empty()) return std::unexpected("has no host");
  parts.port = default_port(parts.scheme);
  if (url.has_port() && !url.port().empty()) {
    std::string_view digits = url.port();
    unsigned value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value > 65535)
      return std::unexpected("has an invalid port");
    parts.port = static_cast<std::uint16_t>(value);
  }
  if (parts.path.empty() && is_special(parts.scheme)) parts.path = "/";
  return parts;
}

// "*" matches any run of characters, everything else only itself.
bool wildcard_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  std::optional<std::size_t> star;  // position of the last "*" seen in the pattern
  std::size_t star_text = 0;        // where in the text that "*" currently ends
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star) {
      p = *star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::expected<UrlPattern, std::string> UrlPattern::parse(std::string_view pattern) {
  auto fail = [&](std::string_view why) {
    return std::unexpected("URL pattern \"" + std::string(pattern) + "\" " + std::string(why));
  };
  auto url = boost::urls::parse_uri(pattern);
  if (!url) return fail("is not an absolute URL");
  if (url->has_userinfo() || url->has_query() || url->has_fragment())
    return fail("may hold only scheme, host, port and path");
  auto parts = compared_parts(*url);
  if (!parts) return fail(parts.error());
  if (parts->host.contains('*') || url->port().contains('*')) return fail("has a wildcard outside the path");
  // Named groups, regular expressions and modifiers are pattern syntax this subset does not read;
  // taking them literally would silently match something else than written.
  if (parts->path.find_first_of(":(){}+\\") != std::string::npos)
    return fail("uses path syntax other than \"*\"");

  UrlPattern compiled;
  compiled.scheme_ = std::move(parts->scheme);
  compiled.host_ = std::move(parts->host);
  compiled.port_ = parts->port;
  compiled.path_ = std::move(parts->path);
  return compiled;
}

bool UrlPattern::matches(std::string_view url) const {
  auto parsed = boost::urls::parse_uri(url);
  if (!parsed) return false;
  auto parts = compared_parts(*parsed);
  return parts && parts->scheme == scheme_ && parts->host == host_ && parts->port == port_ &&
         wildcard_matches(path_, parts->path);
}

std::expected<std::string, std::string> origin_wide_pattern(std::string_view address) {
  auto url = boost::urls::parse_uri(address);
  if (!url || !url->has_authority() || url->encoded_host().empty())
    return std::unexpected("\"" + std::string(address) + "\" is not an address with a host");
  std::string pattern = ascii_lower(url->scheme()) + "://" + ascii_lower(url->encoded_host());
  if (url->has_port() && !url->port().empty()) pattern += ":" + std::string(url->port());
  pattern += "/*";
  if (auto valid = UrlPattern::parse(pattern); !valid) return std::unexpected(valid.error());
  return pattern;
}

}  // namespace morvane::bridge
