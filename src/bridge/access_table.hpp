#pragma once
// The compiled permission table: for each command name, the grants that allow or deny it.
// Built once at start-up from the manifests and capabilities; never changed afterwards.

#include "bridge/command_grant.hpp"
#include "bridge/permission_manifests.hpp"
#include "bridge/window_capability.hpp"

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {

// Keyed by full command name ("plugin:shell|open"), compared byte for byte.
using CommandGrants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct AccessTable {
  PermissionManifests manifests;
  CommandGrants allowed;
  CommandGrants denied;
  bool app_manifest = false;  // whether the app catalogues permissions for its own commands
};

// Expands each capability's permission identifiers (groups recursively) into grants.
// Fails on an identifier that names nothing, a group that contains itself, or a bad URL pattern.
std::expected<AccessTable, std::string> expand_access_table(PermissionManifests manifests,
                                                            const std::vector<WindowCapability>& capabilities);

// The app's table: the compiled manifests expanded with the main window's capabilities.
std::expected<AccessTable, std::string> build_access_table(std::string_view service_address);

}  // namespace morvane::bridge
