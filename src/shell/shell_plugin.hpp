#pragma once
// The "shell" plug-in: the link opener script and the `open` command that hands addresses to
// the system. Its program-running commands are registered names that no permission grants.

#include "bridge/plugin.hpp"
#include "shell/child_reaper.hpp"
#include "shell/open_pattern.hpp"
#include "shell/platform_opener.hpp"
#include "shell/started_programs.hpp"

namespace morvane::shell {

class ShellPlugin final : public bridge::Plugin {
 public:
  explicit ShellPlugin(PlatformOpener opener = system_opener());

  std::string_view name() const override { return "shell"; }
  std::string_view page_script() const override;
  std::expected<void, std::string> setup(const nlohmann::json& settings) override;
  bool handle(bridge::PluginInvocation& invocation) override;
  void on_event(bridge::AppEvent event) override;

 private:
  void open(bridge::PluginInvocation& invocation);

  PlatformOpener opener_;
  OpenPattern pattern_ = OpenPattern::standard();  // fixed after setup
  StartedPrograms started_;
  ChildReaper reaper_;  // last: stopped before what its callbacks use
};

}  // namespace morvane::shell
