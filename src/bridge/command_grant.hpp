#pragma once
// One resolved allowance of one command, as the permission table holds it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::bridge {

struct CommandGrant {
  std::optional<std::uint64_t> scope;      // into the command-scope table; none in this app
  std::vector<std::string> windows;        // glob patterns on the window label
  std::vector<std::string> webviews;       // glob patterns on the web view label
  std::optional<std::string> remote_url;   // URL pattern of a remote origin; empty = local content

  bool operator==(const CommandGrant&) const = default;
};

}  // namespace morvane::bridge
