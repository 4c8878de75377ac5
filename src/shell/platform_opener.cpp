#include "shell/platform_opener.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace morvane::shell {
namespace {

// Accepted names in lower case, and the application each stands for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> programs{{
    {"open", "open"},
    {"start", "start"},
    {"xdg-open", "xdg-open"},
    {"gio", "gio"},
    {"gnome-open", "gnome-open"},
    {"kde-open", "kde-open"},
    {"wslview", "wslview"},
    {"firefox", "Firefox"},
    {"chrome", "Google Chrome"},
    {"google chrome", "Google Chrome"},
    {"chromium", "Chromium"},
    {"safari", "Safari"},
}};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string_view> PlatformOpener::application_named(std::string_view name) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  const auto found = std::ranges::find(programs, lower, &std::pair<std::string_view, std::string_view>::first);
  if (found == programs.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> PlatformOpener::default_command(std::string_view address) const {
  return {opener, std::string(address)};
}

// Desktop Linux has no "open with application" switch: an application is its own executable,
// named in lower case with dashes for spaces ("Google Chrome" is google-chrome).
std::vector<std::string> PlatformOpener::named_command(std::string_view application,
                                                       std::string_view address) const {
  std::string executable(application);
  std::ranges::transform(executable, executable.begin(), [](char c) { return c == ' ' ? '-' : ascii_lower(c); });
  return {std::move(executable), std::string(address)};
}

PlatformOpener system_opener() { return {.opener = "/usr/bin/xdg-open", .program_path = {}}; }

}  // namespace morvane::shell
