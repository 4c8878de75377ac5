#pragma once
// The permission manifests compiled into the app: for every plug-in, one allow- and one deny-
// permission per command, and a default group naming what the app grants by default.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane::bridge {

struct CommandPermission {
  std::string identifier;                     // "allow-set-title" or "deny-set-title"
  std::vector<std::string> commands_allowed;  // bare command names
  std::vector<std::string> commands_denied;
};

struct PermissionGroup {
  std::string identifier;
  std::string description;
  std::vector<std::string> members;  // permission identifiers; without a colon: same manifest
};

struct PluginPermissionManifest {
  std::optional<PermissionGroup> default_group;
  std::map<std::string, CommandPermission, std::less<>> permissions;
  std::map<std::string, PermissionGroup, std::less<>> groups;
};

// Keyed by manifest key: "core:<plug-in>" for the core plug-ins, "shell", and "core" for the
// group gathering the core default groups.
using PermissionManifests = std::map<std::string, PluginPermissionManifest, std::less<>>;

PermissionManifests compiled_permission_manifests();

}  // namespace morvane::bridge
