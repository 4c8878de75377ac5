#pragma once
// The part of WHATWG URL Pattern that remote grants need: scheme, host and port compared exactly
// (the port normalised for the scheme's default) and the path matched with "*" as a wildcard.
// User info, query and fragment of a matched address are not compared: they never change its origin.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

class UrlPattern {
 public:
  // Accepts "<scheme>://<host>[:<port>]<path>", where the path may hold "*".
  static std::expected<UrlPattern, std::string> parse(std::string_view pattern);

  bool matches(std::string_view url) const;

 private:
  UrlPattern() = default;

  std::string scheme_;
  std::string host_;
  std::optional<std::uint16_t> port_;  // none: the scheme has no default and none was given
  std::string path_;
};

// "https://chat.morvane.com/" gives "https://chat.morvane.com/*": every address of that origin.
std::expected<std::string, std::string> origin_wide_pattern(std::string_view address);

}  // namespace morvane::bridge
