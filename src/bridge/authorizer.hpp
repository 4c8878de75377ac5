#pragma once
// The gate between pages and native commands: checks the invoke key, classifies the calling page,
// looks the command up in the permission table, then refuses the call or hands it to its plug-in.

#include "bridge/access_table.hpp"
#include "bridge/call_origin.hpp"
#include "bridge/command_call.hpp"
#include "bridge/command_grant.hpp"
#include "bridge/plugin.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {

class Authorizer {
 public:
  using TaskRunner = std::function<void(std::function<void()>)>;
  using PluginLookup = std::function<std::shared_ptr<Plugin>(std::string_view name)>;

  Authorizer(AccessTable table, std::string invoke_key, TaskRunner run_task, PluginLookup find_plugin);

  // The first check of every call, made before its body is read or parsed: false (with one line
  // on standard error that shows no key) when the key is not this run's.
  bool admits_key(std::string_view key) const;
  // The same comparison, without the report.
  bool key_is_current(std::string_view key) const;

  // Answers through respond, exactly once, unless the invoke key is wrong: then the call is dropped
  // with a line on standard error and no answer at all.
  void handle_call(CommandCall call, Responder respond);

  // The grants that let this command run for this caller, in table order; none if refused.
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command, std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const;

 private:
  AccessTable table_;
  std::string invoke_key_;
  TaskRunner run_task_;
  PluginLookup find_plugin_;
  mutable std::mutex mutex_;
};

}  // namespace morvane::bridge
