#include "shell/shell_plugin.hpp"

#include "shell/open_arguments.hpp"
#include "shell/program_launch.hpp"

#include <array>
#include <algorithm>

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

bool ShellPlugin::handle(app::PluginInvocation& invocation) {
  const std::string& command = invocation.call.command;
  if (command == "open") {
    invocation.respond(open(invocation.call));
    return true;
  }
  if (std::ranges::find(program_commands, command) != program_commands.end()) {
    invocation.respond(bridge::error_text("Command plugin:shell|" + command + " not allowed by ACL"));
    return true;
  }
  return false;
}

bridge::CommandAnswer ShellPlugin::open(const bridge::CommandCall& call) const {
  const auto arguments = decode_open_arguments(call);
  if (!arguments) return bridge::error_text(arguments.error());
  if (const auto allowed = pattern_.check(arguments->path); !allowed) return bridge::error_text(allowed.error());

  const auto opened =
      arguments->application
          ? run_to_exit(opener_.named_command(*arguments->application, arguments->path), opener_.program_path)
          : start_detached(opener_.default_command(arguments->path));
  if (!opened) return io_error(opened.error());
  return bridge::JsonAnswer{"null"};
}

void ShellPlugin::on_event(app::AppEvent event) {
  if (event == app::AppEvent::Exit) started_.end_all();
}

}  // namespace morvane::shell
