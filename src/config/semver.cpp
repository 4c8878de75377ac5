/*
 * Parses and prints semantic versions. parse peels off build metadata after the first "+", then a
 * pre-release after the first "-" of what is left, checks each as dot-separated identifiers, and
 * reads the rest as three decimal numbers; to_string joins the parts back, leaving out empty
 * suffixes.
 */
#include "config/semver.hpp"

#include <charconv>

namespace morvane::config {
namespace {

// Every dot-separated part must be non-empty and hold only characters std::isalnum accepts or "-";
// "rc..1", a trailing dot or empty text fail.
bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    const auto part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
    if (part.empty()) return false;
    for (char c : part)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-')) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::expected<std::uint64_t, std::string> number(std::string_view part, std::string_view what) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
  // Rejects empty text, non-digits, values beyond 64 bits, trailing characters and leading zeros:
  // "01" fails, "0" passes.
  if (part.empty() || ec != std::errc{} || end != part.data() + part.size() ||
      (part.size() > 1 && part[0] == '0'))
    return std::unexpected("invalid " + std::string(what) + " version number \"" + std::string(part) + "\"");
  return value;
}

}  // namespace

std::expected<SemVer, std::string> SemVer::parse(std::string_view text) {
  SemVer v;
  // Example: "1.2.3-rc.1+b.5" gives build "b.5", then pre-release "rc.1", leaving "1.2.3".
  if (const auto plus = text.find('+'); plus != text.npos) {
    v.build = text.substr(plus + 1);
    if (!valid_identifiers(v.build)) return std::unexpected("invalid build metadata");
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != text.npos) {
    v.pre_release = text.substr(dash + 1);
    if (!valid_identifiers(v.pre_release)) return std::unexpected("invalid pre-release");
    text = text.substr(0, dash);
  }
  const auto first = text.find('.');
  const auto second = first == text.npos ? text.npos : text.find('.', first + 1);
  if (second == text.npos) return std::unexpected("expected major.minor.patch");
  auto major = number(text.substr(0, first), "major");
  auto minor = number(text.substr(first + 1, second - first - 1), "minor");
  auto patch = number(text.substr(second + 1), "patch");
  if (!major) return std::unexpected(major.error());
  if (!minor) return std::unexpected(minor.error());
  if (!patch) return std::unexpected(patch.error());
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::string SemVer::to_string() const {
  std::string out = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) out += "-" + pre_release;
  if (!build.empty()) out += "+" + build;
  return out;
}

}  // namespace morvane::config
