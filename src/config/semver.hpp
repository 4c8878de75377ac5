#pragma once
// A semantic version (major.minor.patch with optional pre-release and build metadata).

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace morvane::config {

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;

  static std::expected<SemVer, std::string> parse(std::string_view text);
  std::string to_string() const;
  bool operator==(const SemVer&) const = default;
};

}  // namespace morvane::config
