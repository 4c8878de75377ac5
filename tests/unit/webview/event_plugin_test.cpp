#include "webview/event_plugin.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "webview/event_scripts.hpp"

namespace morvane::webview {
namespace {

using bridge::CommandAnswer;
using bridge::ErrorAnswer;
using bridge::JsonAnswer;
using nlohmann::json;
using ::testing::ElementsAre;
using Evaluation = std::pair<std::string, std::string>;

class EventPluginTest : public ::testing::Test {
 protected:
  std::vector<Evaluation> evaluated;
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>(
      [this](std::string label, std::string script) { evaluated.emplace_back(label, script); });
  EventPlugin plugin{bus};

  // Runs a command from the web view "main" and describes its answer: "ok <json>",
  // "error <json>", or "not handled".
  std::string call(std::string command, bridge::CommandBody body) {
    std::optional<CommandAnswer> answer;
    app::PluginInvocation invocation;
    invocation.call.command = std::move(command);
    invocation.call.body = std::move(body);
    invocation.call.window_label = invocation.call.webview_label = "main";
    invocation.respond = [&](CommandAnswer given) { answer = std::move(given); };
    if (!plugin.handle(invocation)) return "not handled";
    if (!answer) return "handled without answering";
    if (auto* ok = std::get_if<JsonAnswer>(&*answer)) return "ok " + ok->json;
    if (auto* failed = std::get_if<ErrorAnswer>(&*answer)) return "error " + failed->value.dump();
    return "bytes";
  }
};

std::string json_answer(const std::string& text) { return "ok " + text; }
std::string error(const std::string& text) { return "error " + json(text).dump(); }

TEST_F(EventPluginTest, ListenReturnsConsecutiveIdsAndRegistersInTheCallingPage) {
  const json args{{"event", "bridge://focus"}, {"target", {{"kind", "Any"}}}, {"handler", 77}};
  EXPECT_EQ(call("listen", args), json_answer("0"));
  EXPECT_EQ(call("listen", args), json_answer("1"));
  ASSERT_EQ(evaluated.size(), 2u);
  EXPECT_EQ(evaluated[1], Evaluation("main", listener_registration_script("bridge://focus", 1,
                                                                          EventTarget::any(), 77)));
}

TEST_F(EventPluginTest, EmitAndEmitToReachMatchingListenersWithTheirPayload) {
  call(
      "listen",
      json{{"event", "ping"}, {"target", {{"kind", "Window"}, {"label", "main"}}}, {"handler", 1}});
  call("listen", json{{"event", "ping"}, {"target", {{"kind", "App"}}}, {"handler", 2}});
  evaluated.clear();
  const std::uint32_t both[] = {0, 1}, window_only[] = {0};

  EXPECT_EQ(call("emit", json{{"event", "ping"}, {"payload", {{"n", 1}}}}), json_answer("null"));
  EXPECT_EQ(call("emit", json{{"event", "ping"}}), json_answer("null"));
  EXPECT_EQ(call("emit_to", json{{"target", {{"kind", "AnyLabel"}, {"label", "main"}}},
                                 {"event", "ping"},
                                 {"payload", "x"}}),
            json_answer("null"));
  EXPECT_EQ(call("emit_to",
                 json{{"target", {{"kind", "Window"}, {"label", "other"}}}, {"event", "ping"}}),
            json_answer("null"));
  EXPECT_THAT(evaluated,
              ElementsAre(Evaluation("main", dispatch_script("ping", json{{"n", 1}}, both)),
                          Evaluation("main", dispatch_script("ping", nullptr, both)),
                          Evaluation("main", dispatch_script("ping", "x", window_only))));
}

TEST_F(EventPluginTest, UnlistenRemovesTheListener) {
  call("listen", json{{"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  EXPECT_EQ(call("unlisten", json{{"event", "ping"}, {"eventId", 0}}), json_answer("null"));
  EXPECT_EQ(call("unlisten", json{{"event", "ping"}, {"eventId", 0}}), json_answer("null"));
  evaluated.clear();
  call("emit", json{{"event", "ping"}});
  EXPECT_TRUE(evaluated.empty());
}

TEST_F(EventPluginTest, BadArgumentsAnswerWithTheReasonAndChangeNothing) {
  const json any{{"kind", "Any"}};
  const std::tuple<std::string, bridge::CommandBody, std::string> cases[] = {
      {"listen", json::object(),
       "invalid args `event` for command `listen`: command listen missing required key event"},
      {"listen", json{{"event", 5}, {"target", any}, {"handler", 1}},
       "invalid args `event` for command `listen`: type must be string, but is number"},
      {"listen", json{{"event", "e"}, {"handler", 1}},
       "invalid args `target` for command `listen`: command listen missing required key target"},
      {"listen", json{{"event", "e"}, {"target", {{"kind", "Nobody"}}}, {"handler", 1}},
       "invalid args `target` for command `listen`: unknown event target kind `Nobody`, expected "
       "one of "
       "`Any`, `App`, `AnyLabel`, `Window`, `Webview`, `WebviewWindow`"},
      {"listen", json{{"event", "e"}, {"target", any}, {"handler", "1"}},
       "invalid args `handler` for command `listen`: type must be number, but is string"},
      {"listen", json{{"event", "bad name"}, {"target", any}, {"handler", 1}},
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: bad name"},
      {"listen", bridge::Bytes{1, 2},
       "invalid args `event` for command `listen`: command listen expected a value for key event "
       "but the "
       "IPC call used a bytes payload"},
      {"unlisten", json{{"event", "e"}},
       "invalid args `eventId` for command `unlisten`: command unlisten missing required key "
       "eventId"},
      {"unlisten", json{{"event", "e!"}, {"eventId", 0}},
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: e!"},
      {"emit", json{{"payload", 1}},
       "invalid args `event` for command `emit`: command emit missing required key event"},
      {"emit", json{{"event", "a<b"}},
       "only alphanumeric, '-', '/', ':', '_' permitted for event names: a<b"},
      {"emit_to", json{{"event", "e"}},
       "invalid args `target` for command `emit_to`: command emit_to missing required key target"},
      {"emit_to", json{{"event", "e"}, {"target", {{"kind", "Window"}}}},
       "invalid args `target` for command `emit_to`: event target of kind `Window` is missing "
       "field `label`"},
  };
  for (const auto& [command, body, text] : cases) {
    SCOPED_TRACE(command + " " + text);
    EXPECT_EQ(call(command, body), error(text));
  }
  EXPECT_TRUE(evaluated.empty());
  EXPECT_EQ(call("listen", json{{"event", "e"}, {"target", any}, {"handler", 1}}),
            json_answer("0"));
}

TEST_F(EventPluginTest, OtherCommandsAreNotItsOwn) {
  EXPECT_EQ(call("emit_all", json::object()), "not handled");
  EXPECT_EQ(call("Listen", json::object()), "not handled");
}

}  // namespace
}  // namespace morvane::webview
