#include "shell/platform_opener.hpp"

#include <algorithm>
#include <array>

namespace morvane::shell {
namespace {

struct Program {
  std::string_view name;         // accepted name, lower case
  std::string_view application;  // the application it stands for
  // How Linux opens an address there: these words, then the address. None: the default opener
  // (the name has no Linux meaning: "open", "start" and "Safari" are other systems' own).
  std::array<std::string_view, 2> linux_words;
};

constexpr std::array<Program, 12> programs{{
    {"open", "open", {}},
    {"start", "start", {}},
    {"xdg-open", "xdg-open", {"xdg-open"}},
    {"gio", "gio", {"gio", "open"}},
    {"gnome-open", "gnome-open", {"gnome-open"}},
    {"kde-open", "kde-open", {"kde-open"}},
    {"wslview", "wslview", {}},  // only inside Windows' Linux layer, where xdg-open reaches it too
    {"firefox", "Firefox", {"firefox"}},
    {"chrome", "Google Chrome", {"google-chrome"}},
    {"google chrome", "Google Chrome", {"google-chrome"}},
    {"chromium", "Chromium", {"chromium"}},
    {"safari", "Safari", {}},
}};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::optional<std::string_view> PlatformOpener::application_named(std::string_view name) {
  std::string lower(name);
  std::ranges::transform(lower, lower.begin(), ascii_lower);
  const auto found = std::ranges::find(programs, lower, &Program::name);
  if (found == programs.end()) return std::nullopt;
  return found->application;
}

std::vector<std::string> PlatformOpener::default_command(std::string_view address) const {
  return {opener, std::string(address)};
}

std::vector<std::string> PlatformOpener::named_command(std::string_view application,
                                                       std::string_view address) const {
  const auto found = std::ranges::find(programs, application, &Program::application);
  if (found == programs.end() || found->linux_words[0].empty()) return default_command(address);
  std::vector<std::string> command;
  for (const auto word : found->linux_words)
    if (!word.empty()) command.emplace_back(word);
  command.emplace_back(address);
  return command;
}

PlatformOpener system_opener() { return {.opener = "/usr/bin/xdg-open", .program_path = {}}; }

}  // namespace morvane::shell
