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
#include <variant>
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

  // Where an allowed call's plug-in runs: on a task of its own (the caller is the UI thread), or
  // right here (the caller is already a worker, so a second hop would only add latency).
  enum class Run { AsTask, Here };

  // Answers through respond, exactly once, unless the invoke key is wrong: then the call is dropped
  // with a line on standard error and no answer at all.
  void handle_call(CommandCall call, Responder respond, Run run = Run::AsTask);

  // The answer a call gets from its command name and caller alone when it may not run (refused by
  // the table, or no such command or plug-in); none when it goes to its plug-in. Its body plays no
  // part, so a refused call can be answered before its body is read. The key is not checked here.
  std::optional<CommandAnswer> refusal(const CommandCall& call) const;

  // The grants that let this command run for this caller, in table order; none if refused.
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command, std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const;

 private:
  struct Dispatch {
    std::shared_ptr<Plugin> plugin;
    std::string command;  // the plug-in's own command name
    std::vector<CommandGrant> grants;
  };
  using Decision = std::variant<CommandAnswer, Dispatch>;
  Decision decide(const CommandCall& call) const;

  AccessTable table_;
  std::string invoke_key_;
  TaskRunner run_task_;
  PluginLookup find_plugin_;
  mutable std::mutex mutex_;
};

}  // namespace morvane::bridge
