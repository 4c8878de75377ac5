/*
 * Checks the built-in plug-ins that core_plugins returns, using a RecordingWindowControl to see
 * which window the window plug-in acts on. The fixture builds the plug-ins for each test on an
 * event bus that discards scripts, finds plug-ins by name, and sends each command as coming from
 * the web view and window labelled main. The tests cover registration order, which plug-ins supply
 * a page script, and which commands are taken or left to the not-found answer.
 */
#include "webview/core_plugins.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvane::webview {
namespace {

// Records each label passed to toggle_maximize instead of changing any window.
class RecordingWindowControl : public WindowControl {
 public:
  void toggle_maximize(std::string_view window_label) override {
    toggled.emplace_back(window_label);
  }
  std::vector<std::string> toggled;
};

struct CorePluginsTest : ::testing::Test {
  std::shared_ptr<RecordingWindowControl> window_control =
      std::make_shared<RecordingWindowControl>();
  // The bus's evaluator ignores scripts, since only the plug-ins' answers matter here.
  std::vector<std::shared_ptr<bridge::Plugin>> plugins =
      core_plugins(std::make_shared<EventBus>([](std::string, std::string) {}), window_control);

  bridge::Plugin& plugin(std::string_view name) {
    for (auto& each : plugins)
      if (each->name() == name) return *each;
    // Throws because there is no plug-in to return a reference to, so a misspelled name fails the
    // test.
    throw std::logic_error("no plug-in " + std::string(name));
  }

  // Whether the plug-in took the command; `answered` tells whether it answered.
  bool handled(std::string_view name, std::string command, bool* answered = nullptr) {
    bool responded = false;
    bridge::PluginInvocation invocation;
    invocation.call.command = std::move(command);
    invocation.call.window_label = invocation.call.webview_label = "main";
    // The callback captures locals by reference, so only answers given before handle returns are
    // seen.
    invocation.respond = [&](bridge::CommandAnswer) { responded = true; };
    const bool taken = plugin(name).handle(invocation);
    if (answered) *answered = responded;
    return taken;
  }
};

TEST_F(CorePluginsTest, ComeInRegistrationOrderWithTheirPageScripts) {
  std::vector<std::string> names;
  for (const auto& each : plugins) names.emplace_back(each->name());
  EXPECT_EQ(names, (std::vector<std::string>{"path", "event", "window", "webview", "app",
                                             "resources", "image", "menu"}));
  for (const auto& [name, has_script] : {std::pair{"path", true},
                                         {"event", false},
                                         {"window", true},
                                         {"webview", true},
                                         {"app", false},
                                         {"resources", false},
                                         {"image", false},
                                         {"menu", false}}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(!plugin(name).page_script().empty(), has_script);
  }
  // The path plug-in gives the page the Unix separator and path-list delimiter.
  EXPECT_NE(plugin("path").page_script().find(R"({ sep: "/", delimiter: ":" })"),
            std::string_view::npos);
  EXPECT_NE(plugin("webview").page_script().find(R"(invoke("plugin:webview|print"))"),
            std::string_view::npos);
}

TEST_F(CorePluginsTest, ToggleMaximizeZoomsTheCallingWindow) {
  bool answered = false;
  // The command must be taken and answered, and it must pass the caller's window label, main, to
  // the window control.
  EXPECT_TRUE(handled("window", "internal_toggle_maximize", &answered));
  EXPECT_TRUE(answered);
  EXPECT_EQ(window_control->toggled, std::vector<std::string>{"main"});
}

TEST_F(CorePluginsTest, CommandsWithoutBehaviourAreLeftToTheNotFoundAnswer) {
  const std::pair<const char*, const char*> cases[] = {
      {"window", "start_dragging"}, {"window", "title"},    {"webview", "print"}, {"path", "join"},
      {"app", "version"},           {"resources", "close"}, {"image", "new"},     {"menu", "new"},
  };
  for (const auto& [name, command] : cases) {
    SCOPED_TRACE(std::string(name) + "|" + command);
    // answered starts true, so the check below proves respond was never called.
    bool answered = true;
    EXPECT_FALSE(handled(name, command, &answered));
    EXPECT_FALSE(answered);
  }
  EXPECT_TRUE(window_control->toggled.empty());
}

}  // namespace
}  // namespace morvane::webview
