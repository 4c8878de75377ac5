/*
 * Expands window capabilities into tables of allowed and denied commands, keyed
 * "plugin:<name>|<command>". Each permission identifier is looked up in its manifest. A group
 * expands recursively into its members, and a stack of the groups being expanded catches a group
 * that contains itself. A plain permission adds one grant per origin of the capability to each
 * command it allows or denies. build_access_table feeds the main window's capabilities and the
 * compiled manifests through this.
 */
#include "bridge/access_table.hpp"

#include "bridge/url_pattern.hpp"

#include <algorithm>

namespace morvane::bridge {
namespace {

struct PermissionId {
  // Both fields are views into the identifier string, so they are valid only as long as it is.
  std::string_view manifest;
  std::string_view entry;
};

// The manifest key is everything before the last colon: "core:app:default" is "default" of "core:app".
std::optional<PermissionId> split_permission_id(std::string_view identifier) {
  auto colon = identifier.rfind(':');
  // An identifier with no colon names no manifest and is reported as unknown.
  if (colon == std::string_view::npos) return std::nullopt;
  return PermissionId{identifier.substr(0, colon), identifier.substr(colon + 1)};
}

std::string plugin_name(std::string_view manifest_key) {
  constexpr std::string_view core_prefix = "core:";
  // "core:app" gives "app"; other keys are used unchanged.
  if (manifest_key.starts_with(core_prefix)) manifest_key.remove_prefix(core_prefix.size());
  return std::string(manifest_key);
}

class Expansion {
 public:
  Expansion(const PermissionManifests& manifests, AccessTable& table) : manifests_(manifests), table_(table) {}

  std::expected<void, std::string> grant(const WindowCapability& capability) {
    // Every remote pattern is parsed before any permission is expanded, so a bad pattern stops the
    // build before this capability adds a grant. Grants keep the pattern's text, not the parsed
    // result.
    for (const auto& remote_url : capability.remote_urls)
      if (auto pattern = UrlPattern::parse(remote_url); !pattern) return std::unexpected(pattern.error());
    for (const auto& identifier : capability.permissions)
      if (auto done = expand(identifier, capability); !done) return done;
    return {};
  }

 private:
  std::expected<void, std::string> expand(const std::string& identifier, const WindowCapability& capability) {
    auto id = split_permission_id(identifier);
    auto manifest = id ? manifests_.find(id->manifest) : manifests_.end();
    if (manifest == manifests_.end()) return std::unexpected("unknown permission " + identifier);

    const PermissionGroup* group = nullptr;
    // The default group is checked before the named groups. It matches when its own identifier
    // equals the entry, as "default" does in "core:app:default".
    if (manifest->second.default_group && manifest->second.default_group->identifier == id->entry)
      group = &*manifest->second.default_group;
    else if (auto found = manifest->second.groups.find(id->entry); found != manifest->second.groups.end())
      group = &found->second;

    if (group) {
      // Only a group that is still open is an error, for example A holding B holding A. The same
      // group reached twice side by side expands twice and adds its grants twice.
      if (std::ranges::find(open_groups_, identifier) != open_groups_.end())
        return std::unexpected("permission group " + identifier + " contains itself");
      open_groups_.push_back(identifier);
      for (const auto& member : group->members) {
        // A member without a colon belongs to the parent's manifest: "allow-x" inside "core:app"
        // becomes "core:app:allow-x".
        std::string qualified = member.contains(':') ? member : std::string(id->manifest) + ":" + member;
        if (auto done = expand(qualified, capability); !done) return done;
      }
      // The error returns above leave the stack as it is; expand_access_table stops at the first
      // error, so it is never reused.
      open_groups_.pop_back();
      return {};
    }

    auto permission = manifest->second.permissions.find(id->entry);
    if (permission == manifest->second.permissions.end()) return std::unexpected("unknown permission " + identifier);
    // For example, command "version" of manifest "core:app" is keyed "plugin:app|version".
    std::string prefix = "plugin:" + plugin_name(id->manifest) + "|";
    for (const auto& command : permission->second.commands_allowed) add(table_.allowed[prefix + command], capability);
    for (const auto& command : permission->second.commands_denied) add(table_.denied[prefix + command], capability);
    return {};
  }

  // One grant per origin the capability covers: local content first, then each remote pattern.
  static void add(std::vector<CommandGrant>& grants, const WindowCapability& capability) {
    // A capability with local content and two remote URLs adds three grants per command. The last
    // field is empty for local content and holds the remote pattern text otherwise.
    if (capability.local) grants.push_back({std::nullopt, capability.windows, capability.webviews, std::nullopt});
    for (const auto& remote_url : capability.remote_urls)
      grants.push_back({std::nullopt, capability.windows, capability.webviews, remote_url});
  }

  const PermissionManifests& manifests_;
  AccessTable& table_;
  std::vector<std::string> open_groups_;
};

}  // namespace

std::expected<AccessTable, std::string> expand_access_table(PermissionManifests manifests,
                                                            const std::vector<WindowCapability>& capabilities) {
  AccessTable table;
  // The Expansion reads the manifests through a reference to this parameter, which is moved into
  // the table only after every capability is done.
  Expansion expansion(manifests, table);
  for (const auto& capability : capabilities)
    if (auto done = expansion.grant(capability); !done) return std::unexpected(done.error());
  table.manifests = std::move(manifests);
  table.app_manifest = false;
  return table;
}

std::expected<AccessTable, std::string> build_access_table(std::string_view service_address) {
  auto capabilities = main_window_capabilities(service_address);
  if (!capabilities) return std::unexpected(capabilities.error());
  return expand_access_table(compiled_permission_manifests(), *capabilities);
}

}  // namespace morvane::bridge
