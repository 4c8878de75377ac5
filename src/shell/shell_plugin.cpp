#include "shell/shell_plugin.hpp"

#include "shell/launcher_text.hpp"
#include "shell/open_arguments.hpp"
#include "shell/program_launch.hpp"

#include <cerrno>

#include <algorithm>
#include <array>

namespace morvane::shell::scripts {
extern const std::string_view link_opener;
}

namespace morvane::shell {
namespace {

// Registered so the names exist; no permission grants them, so no call ever gets here.
constexpr std::array<std::string_view, 4> program_commands{"execute", "spawn", "kill", "stdin_write"};

bridge::CommandAnswer io_error(const std::string& text) { return bridge::error_text("Scoped shell IO error: " + text); }

}  // namespace

ShellPlugin::ShellPlugin(PlatformOpener opener) : opener_(std::move(opener)) {}

std::string_view ShellPlugin::page_script() const { return scripts::link_opener; }

std::expected<void, std::string> ShellPlugin::setup(const nlohmann::json& settings) {
  auto pattern = OpenPattern::from_setting(settings);
  if (!pattern) return std::unexpected(pattern.error());
  pattern_ = std::move(*pattern);
  return {};
}

bool ShellPlugin::handle(bridge::PluginInvocation& invocation) {
  const std::string& command = invocation.call.command;
  if (command == "open") {
    open(invocation);
    return true;
  }
  if (std::ranges::find(program_commands, command) != program_commands.end()) {
    invocation.respond(bridge::error_text("Command plugin:shell|" + command + " not allowed by ACL"));
    return true;
  }
  return false;
}

void ShellPlugin::open(bridge::PluginInvocation& invocation) {
  const bool remote_caller = std::ranges::any_of(invocation.grants, [](const auto& grant) { return grant.remote_url.has_value(); });
  const auto arguments = decode_open_arguments(invocation.call, pattern_, remote_caller);
  if (!arguments) return invocation.respond(bridge::error_text(arguments.error()));
  if (const auto allowed = pattern_.check(arguments->path); !allowed)
    return invocation.respond(bridge::error_text(allowed.error()));

  if (!arguments->application) {
    // The default opener hands the address on and is never asked how that went: answer once
    // it runs, and reap it whenever it ends.
    const auto opener = launch(opener_.default_command(arguments->path), {.search_path = {}, .own_session = true});
    if (!opener) return invocation.respond(io_error(opener.error()));
    reaper_.watch(*opener, nullptr);
    return invocation.respond(bridge::JsonAnswer{"null"});
  }

  // A named program may run for as long as the user keeps it open; its exit is awaited by the
  // reaper, so the worker is free at once.
  auto command = opener_.named_command(*arguments->application, arguments->path);
  const auto program = launch(command, {.search_path = opener_.program_path});
  if (!program) return invocation.respond(io_error(program.error()));
  reaper_.watch(*program, [respond = invocation.respond, command = std::move(command)](int wait_status) {
    if (wait_status == -1) return respond(io_error(os_error_text(ECHILD)));
    if (wait_status != 0) return respond(io_error(launcher_failure(command, wait_status)));
    respond(bridge::JsonAnswer{"null"});
  });
}

void ShellPlugin::on_event(bridge::AppEvent event) {
  if (event == bridge::AppEvent::Exit) started_.end_all();
}

}  // namespace morvane::shell
