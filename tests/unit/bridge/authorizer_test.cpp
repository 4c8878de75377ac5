#include "bridge/authorizer.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::bridge {
namespace {

constexpr std::string_view kKey = "0123456789abcdefghij";
constexpr std::string_view kServicePage = "http://127.0.0.1:8123";
constexpr std::string_view kLocalPage = "bridge://localhost";

// Records what reaches it and answers the commands it knows.
class FakePlugin : public bridge::Plugin {
 public:
  FakePlugin(std::string name, std::vector<std::string> commands)
      : name_(std::move(name)), commands_(std::move(commands)) {}

  std::string_view name() const override { return name_; }

  bool handle(bridge::PluginInvocation& invocation) override {
    if (std::ranges::find(commands_, invocation.call.command) == commands_.end()) return false;
    received.push_back(invocation);
    invocation.respond(JsonAnswer{"\"" + name_ + " ran " + invocation.call.command + "\""});
    return true;
  }

  std::vector<bridge::PluginInvocation> received;

 private:
  std::string name_;
  std::vector<std::string> commands_;
};

class AuthorizerTest : public ::testing::Test {
 protected:
  AuthorizerTest() {
    plugins_["shell"] = std::make_shared<FakePlugin>("shell", std::vector<std::string>{"open", "execute"});
    plugins_["app"] = std::make_shared<FakePlugin>("app", std::vector<std::string>{"version"});
    plugins_["__BRIDGE_CHANNEL__"] = std::make_shared<FakePlugin>("__BRIDGE_CHANNEL__", std::vector<std::string>{"fetch"});
  }

  Authorizer make_authorizer(Authorizer::TaskRunner runner = [](std::function<void()> task) { task(); }) {
    auto table = build_access_table("http://127.0.0.1:8123/");
    EXPECT_TRUE(table);
    return Authorizer(std::move(*table), std::string(kKey), std::move(runner),
                      [this](std::string_view name) -> std::shared_ptr<bridge::Plugin> {
                        auto found = plugins_.find(std::string(name));
                        return found == plugins_.end() ? nullptr : found->second;
                      });
  }

  static CommandCall call(std::string command, std::string_view url, std::string window = "main",
                          std::string key = std::string(kKey)) {
    CommandCall made;
    made.command = std::move(command);
    made.callback = 11;
    made.error = 12;
    made.url = std::string(url);
    made.invoke_key = std::move(key);
    made.webview_label = window;
    made.window_label = std::move(window);
    return made;
  }

  static std::string describe(const CommandAnswer& answer) {
    if (auto* json = std::get_if<JsonAnswer>(&answer)) return "ok " + json->json;
    if (auto* error = std::get_if<ErrorAnswer>(&answer)) return "error " + error->value.dump();
    return "bytes";
  }

  // Every answer the call got; more than one would be a fault.
  static std::vector<std::string> answers_to(Authorizer& authorizer, CommandCall made) {
    std::vector<std::string> answers;
    authorizer.handle_call(std::move(made), [&](CommandAnswer answer) { answers.push_back(describe(answer)); });
    return answers;
  }

  FakePlugin& plugin(const std::string& name) { return static_cast<FakePlugin&>(*plugins_.at(name)); }

  std::map<std::string, std::shared_ptr<bridge::Plugin>> plugins_;
};

// Answers as comparable text: "ok <json>" or "error <json>".
std::string ran(std::string_view what) { return "ok \"" + std::string(what) + "\""; }
std::string fails(std::string text) { return "error " + Json(std::move(text)).dump(); }

TEST_F(AuthorizerTest, DecisionTable) {
  struct Case {
    std::string command;
    std::string_view url;
    std::string window;
    std::string answer;
  };
  const Case cases[] = {
      // The service page may open links, and nothing else.
      {"plugin:shell|open", kServicePage, "main", ran("shell ran open")},
      {"plugin:shell|open", "http://127.0.0.1:8123/c/42?q=1", "main", ran("shell ran open")},
      {"plugin:event|listen", kServicePage, "main", fails("Command plugin:event|listen not allowed by ACL")},
      {"plugin:app|version", kServicePage, "main", fails("Command plugin:app|version not allowed by ACL")},
      {"plugin:shell|execute", kServicePage, "main", fails("Command plugin:shell|execute not allowed by ACL")},
      {"plugin:shell|open", kServicePage, "main2", fails("Command plugin:shell|open not allowed by ACL")},
      // Other remote origins get nothing.
      {"plugin:shell|open", "http://127.0.0.1:8124", "main", fails("Command plugin:shell|open not allowed by ACL")},
      {"plugin:shell|open", "http://localhost:8123", "main", fails("Command plugin:shell|open not allowed by ACL")},
      {"plugin:shell|open", "https://127.0.0.1:8123", "main", fails("Command plugin:shell|open not allowed by ACL")},
      {"plugin:shell|open", "http://127.0.0.1:8123@evil/", "main",
       fails("Command plugin:shell|open not allowed by ACL")},
      {"plugin:shell|open", "", "main", fails("Command plugin:shell|open not allowed by ACL")},
      // Local content in "main" gets the default groups.
      {"plugin:shell|open", kLocalPage, "main", ran("shell ran open")},
      {"plugin:app|version", "bridge://localhost/index.html", "main", ran("app ran version")},
      {"plugin:window|set_title", kLocalPage, "main", fails("Command plugin:window|set_title not allowed by ACL")},
      {"plugin:shell|execute", kLocalPage, "main", fails("Command plugin:shell|execute not allowed by ACL")},
      {"plugin:app|version", kLocalPage, "main2", fails("Command plugin:app|version not allowed by ACL")},
      {"plugin:app|version", kLocalPage, "Main", fails("Command plugin:app|version not allowed by ACL")},
      // Names are looked up whole and exactly.
      {"plugin:shell", kLocalPage, "main", fails("Command plugin:shell not allowed by ACL")},
      {"plugin:shell|open|x", kLocalPage, "main", fails("Command plugin:shell|open|x not allowed by ACL")},
      {"plugin:Shell|open", kLocalPage, "main", fails("Command plugin:Shell|open not allowed by ACL")},
      // Application commands: none exist; remote callers are refused first.
      {"version", kLocalPage, "main", fails("Command version not found")},
      {"version", kServicePage, "main", fails("Command version not allowed by ACL")},
      // Granted, but the plug-in is missing or lacks the command.
      {"plugin:event|listen", kLocalPage, "main", fails("plugin event not found")},
      {"plugin:app|name", kLocalPage, "main", fails("Command name not found")},
      // Channel data is never authorized, but only under its exact name.
      {"plugin:__BRIDGE_CHANNEL__|fetch", kServicePage, "main", ran("__BRIDGE_CHANNEL__ ran fetch")},
      {"plugin:__BRIDGE_CHANNEL__|fetch", kLocalPage, "other", ran("__BRIDGE_CHANNEL__ ran fetch")},
      {"plugin:__BRIDGE_CHANNEL__|Fetch", kServicePage, "main",
       fails("Command plugin:__BRIDGE_CHANNEL__|Fetch not allowed by ACL")},
      {"plugin:__BRIDGE_CHANNEL__|fetch ", kServicePage, "main",
       fails("Command plugin:__BRIDGE_CHANNEL__|fetch  not allowed by ACL")},
      {"plugin:__BRIDGE_CHANNEL__|fetch|x", kServicePage, "main",
       fails("Command plugin:__BRIDGE_CHANNEL__|fetch|x not allowed by ACL")},
  };
  Authorizer authorizer = make_authorizer();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command + " from " + std::string(c.url) + " in " + c.window);
    EXPECT_EQ(answers_to(authorizer, call(c.command, c.url, c.window)), std::vector<std::string>{c.answer});
    // Judged from the call's head, the same refusals; only a plug-in knows its own commands.
    const auto refused = authorizer.refusal(call(c.command, c.url, c.window));
    const bool runs = c.answer.starts_with("ok") || c.answer == fails("Command name not found");
    EXPECT_EQ(refused ? describe(*refused) : "runs", runs ? "runs" : c.answer);
  }
}

TEST_F(AuthorizerTest, PluginReceivesBareNameAndMatchingGrants) {
  Authorizer authorizer = make_authorizer();
  answers_to(authorizer, call("plugin:shell|open", kServicePage));
  answers_to(authorizer, call("plugin:shell|open", kLocalPage));

  const auto& received = plugin("shell").received;
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].call.command, "open");
  EXPECT_EQ(received[0].call.url, kServicePage);
  EXPECT_EQ(received[0].call.callback, 11u);
  EXPECT_EQ(received[0].call.error, 12u);
  EXPECT_EQ(received[0].grants, (std::vector<CommandGrant>{{std::nullopt, {"main"}, {}, "http://127.0.0.1:8123/*"}}));
  EXPECT_EQ(received[1].grants, (std::vector<CommandGrant>{{std::nullopt, {"main"}, {}, std::nullopt}}));
}

TEST_F(AuthorizerTest, PluginRunsAsATaskNotInline) {
  std::deque<std::function<void()>> queued;
  Authorizer authorizer = make_authorizer([&](std::function<void()> task) { queued.push_back(std::move(task)); });
  std::vector<std::string> answers;
  auto record = [&](CommandAnswer answer) { answers.push_back(describe(answer)); };
  authorizer.handle_call(call("plugin:app|version", kLocalPage), record);
  authorizer.handle_call(call("plugin:app|name", kLocalPage), record);

  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(plugin("app").received.empty());
  ASSERT_EQ(queued.size(), 2u);
  for (auto& task : queued) task();
  EXPECT_EQ(answers, (std::vector<std::string>{ran("app ran version"), fails("Command name not found")}));

  // A caller that is already a worker runs the plug-in itself.
  answers.clear();
  queued.clear();
  authorizer.handle_call(call("plugin:app|version", kLocalPage), record, Authorizer::Run::Here);
  EXPECT_TRUE(queued.empty());
  EXPECT_EQ(answers, std::vector<std::string>{ran("app ran version")});
}

TEST_F(AuthorizerTest, WrongInvokeKeyIsDroppedWithOneLineOnStandardError) {
  Authorizer authorizer = make_authorizer();
  const std::string wrong_keys[] = {"0123456789abcdefghiJ", "1123456789abcdefghij", "0123456789abcdefghi",
                                    "0123456789abcdefghijk", ""};
  for (const auto& key : wrong_keys) {
    for (std::string_view command : {"plugin:shell|open", "plugin:__BRIDGE_CHANNEL__|fetch", "version"}) {
      testing::internal::CaptureStderr();
      auto answers = answers_to(authorizer, call(std::string(command), kLocalPage, "main", key));
      std::string logged = testing::internal::GetCapturedStderr();

      EXPECT_TRUE(answers.empty()) << key;
      EXPECT_EQ(std::ranges::count(logged, '\n'), 1) << logged;
      EXPECT_TRUE(logged.ends_with('\n'));
      EXPECT_EQ(logged.find(kKey), std::string::npos) << logged;
      if (!key.empty()) {
        EXPECT_EQ(logged.find(key), std::string::npos) << logged;
      }
    }
  }
  EXPECT_TRUE(plugin("shell").received.empty());
  EXPECT_TRUE(plugin("__BRIDGE_CHANNEL__").received.empty());
}

TEST(ResolveAccess, DeniedBeforeAllowedAndWebviewOrWindowPatterns) {
  AccessTable table;
  CommandGrant by_webview{std::nullopt, {"no-window"}, {"view-*"}, std::nullopt};
  CommandGrant by_window{std::nullopt, {"win-?"}, {}, std::nullopt};
  CommandGrant remote{std::nullopt, {"*"}, {}, "https://h/*"};
  table.allowed["a"] = {by_webview, by_window, remote};
  table.allowed["d"] = {by_window};
  table.denied["d"] = {CommandGrant{std::nullopt, {"nothing-matches-labels"}, {}, std::nullopt}};
  Authorizer authorizer(std::move(table), std::string(kKey), nullptr, nullptr);

  using Grants = std::optional<std::vector<CommandGrant>>;
  const auto local = CallOrigin::local_content();
  EXPECT_EQ(authorizer.resolve_access("a", "win-1", "view-1", local), (Grants{{by_webview, by_window}}));
  EXPECT_EQ(authorizer.resolve_access("a", "other", "view-1", local), (Grants{{by_webview}}));
  EXPECT_EQ(authorizer.resolve_access("a", "win-1", "other", local), (Grants{{by_window}}));
  EXPECT_EQ(authorizer.resolve_access("a", "win-12", "other", local), std::nullopt);
  EXPECT_EQ(authorizer.resolve_access("a", "any", "any", CallOrigin::remote("https://h/x")), (Grants{{remote}}));
  EXPECT_EQ(authorizer.resolve_access("a", "win-1", "view-1", CallOrigin::remote("https://g/x")), std::nullopt);
  EXPECT_EQ(authorizer.resolve_access("A", "win-1", "view-1", local), std::nullopt);
  // A denial applies by origin alone, whatever its labels.
  EXPECT_EQ(authorizer.resolve_access("d", "win-1", "x", local), std::nullopt);
  EXPECT_EQ(authorizer.resolve_access("d", "win-1", "x", CallOrigin::remote("https://h/")), std::nullopt);
}

}  // namespace
}  // namespace morvane::bridge
