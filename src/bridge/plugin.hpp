#pragma once
// A plug-in: a named unit with an optional page script, commands, a setup step and event hooks.
// Its name is the middle of its command names ("plugin:<name>|<command>").

#include "bridge/command_call.hpp"
#include "bridge/command_grant.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {

// Application events that reach plug-ins, in registration order.
enum class AppEvent { Ready, Exit };

// A call the authorizer let through, addressed by its bare command name.
struct PluginInvocation {
  CommandCall call;  // call.command is the bare name ("open")
  std::vector<CommandGrant> grants;
  Responder respond;
};

class Plugin {
 public:
  virtual ~Plugin() = default;

  virtual std::string_view name() const = 0;

  // Injected at document start into every main frame, in plug-in registration order.
  virtual std::string_view page_script() const { return {}; }

  // Runs once when the application initialises its plug-ins; receives the plug-in's settings
  // (JSON null when there are none). An error stops start-up.
  virtual std::expected<void, std::string> setup(const nlohmann::json& /*settings*/) { return {}; }

  // Runs a command on a worker thread. Returns false when the plug-in has no such command;
  // otherwise the plug-in answers through invocation.respond exactly once.
  virtual bool handle(PluginInvocation& /*invocation*/) { return false; }

  virtual void on_event(AppEvent /*event*/) {}

  // Asked before every navigation; false stops it.
  virtual bool allow_navigation(std::string_view /*url*/) { return true; }
};

}  // namespace morvane::bridge
