/*
 * Drives EventPlugin through handle() the way the bridge would, always as the web view "main".
 * Each test builds a PluginInvocation, captures what the plugin passes to respond, and reads the
 * scripts the shared EventBus asked to run. The bus is built with a callback that records (label,
 * script) pairs instead of running them. So listen, unlisten, emit and emit_to are judged by the
 * registration and dispatch scripts they produce. Expected scripts come from the same builders in
 * event_scripts, so these tests check which script goes where, not its wording.
 */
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
  // Every script the bus asked to run, in order, as (web view label, script). Tests clear it to
  // drop what setup produced.
  std::vector<Evaluation> evaluated;
  // The evaluator only records, so no page handler ever actually runs in these tests.
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>(
      [this](std::string label, std::string script) { evaluated.emplace_back(label, script); });
  // Initialised after bus in declaration order, so it receives the already-built bus.
  EventPlugin plugin{bus};

  // Runs a command from the web view "main" and describes its answer: "ok <json>",
  // "error <json>", or "not handled".
  std::string call(std::string command, bridge::CommandBody body) {
    std::optional<CommandAnswer> answer;
    bridge::PluginInvocation invocation;
    invocation.call.command = std::move(command);
    invocation.call.body = std::move(body);
    invocation.call.window_label = invocation.call.webview_label = "main";
    invocation.respond = [&](CommandAnswer given) { answer = std::move(given); };
    // False means the command belongs to some other plugin, and any answer is ignored.
    if (!plugin.handle(invocation)) return "not handled";
    if (!answer) return "handled without answering";
    // A JsonAnswer already holds serialised JSON text and is appended as is. An ErrorAnswer's
    // value is dumped, so a string reason arrives quoted.
    if (auto* ok = std::get_if<JsonAnswer>(&*answer)) return "ok " + ok->json;
    if (auto* failed = std::get_if<ErrorAnswer>(&*answer)) return "error " + failed->value.dump();
    // Any other CommandAnswer alternative is described only by kind, without its content.
    return "bytes";
  }
};

// Listen and the emits answer bare JSON, e.g. json_answer("0") gives ok 0.
std::string json_answer(const std::string& text) { return "ok " + text; }
// Reasons are JSON strings, so error("bad") gives error "bad" with the quotes dump adds.
std::string error(const std::string& text) { return "error " + json(text).dump(); }

// Ids come from one rising counter: the second identical listen gets 1, not a reused 0. Each
// listen also sends a registration script to the calling web view.
TEST_F(EventPluginTest, ListenReturnsConsecutiveIdsAndRegistersInTheCallingPage) {
  const json args{{"event", "bridge://focus"}, {"target", {{"kind", "Any"}}}, {"handler", 77}};
  EXPECT_EQ(call("listen", args), json_answer("0"));
  EXPECT_EQ(call("listen", args), json_answer("1"));
  ASSERT_EQ(evaluated.size(), 2u);
  // The script carries the event name, the new id 1, the parsed target and the page's own handler
  // number 77.
  EXPECT_EQ(evaluated[1], Evaluation("main", listener_registration_script("bridge://focus", 1,
                                                                          EventTarget::any(), 77)));
}

TEST_F(EventPluginTest, EmitAndEmitToReachMatchingListenersWithTheirPayload) {
  // Listener 0 targets window main; listener 1 targets the app.
  call(
      "listen",
      json{{"event", "ping"}, {"target", {{"kind", "Window"}, {"label", "main"}}}, {"handler", 1}});
  call("listen", json{{"event", "ping"}, {"target", {{"kind", "App"}}}, {"handler", 2}});
  evaluated.clear();
  // Dispatch scripts name the ids they reach: both is {0, 1}, window_only is {0}.
  const std::uint32_t both[] = {0, 1}, window_only[] = {0};

  // A plain emit reaches both listeners. Without a payload key the payload goes out as null.
  EXPECT_EQ(call("emit", json{{"event", "ping"}, {"payload", {{"n", 1}}}}), json_answer("null"));
  EXPECT_EQ(call("emit", json{{"event", "ping"}}), json_answer("null"));
  // AnyLabel main reaches the Window main listener (id 0) but not the App one (id 1).
  EXPECT_EQ(call("emit_to", json{{"target", {{"kind", "AnyLabel"}, {"label", "main"}}},
                                 {"event", "ping"},
                                 {"payload", "x"}}),
            json_answer("null"));
  // No listener targets a window labelled other, so no script is sent, yet the call still answers
  // null.
  EXPECT_EQ(call("emit_to",
                 json{{"target", {{"kind", "Window"}, {"label", "other"}}}, {"event", "ping"}}),
            json_answer("null"));
  // Three scripts, one for each emit that reached someone, all run in main.
  EXPECT_THAT(evaluated,
              ElementsAre(Evaluation("main", dispatch_script("ping", json{{"n", 1}}, both)),
                          Evaluation("main", dispatch_script("ping", nullptr, both)),
                          Evaluation("main", dispatch_script("ping", "x", window_only))));
}

// Unlisten of an id already gone still answers null. Afterwards an emit finds no listener and
// sends nothing.
TEST_F(EventPluginTest, UnlistenRemovesTheListener) {
  call("listen", json{{"event", "ping"}, {"target", {{"kind", "Any"}}}, {"handler", 1}});
  EXPECT_EQ(call("unlisten", json{{"event", "ping"}, {"eventId", 0}}), json_answer("null"));
  EXPECT_EQ(call("unlisten", json{{"event", "ping"}, {"eventId", 0}}), json_answer("null"));
  evaluated.clear();
  call("emit", json{{"event", "ping"}});
  EXPECT_TRUE(evaluated.empty());
}

// Argument errors are prefixed with the key and command. A bad event name gives the name checker's
// message with no prefix. A bytes body cannot supply any key.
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
  // The emit finds no listener for e, showing that none of the refused listens was kept.
  EXPECT_TRUE(bus->emit(PageEvent{"e", nullptr}).has_value());
  EXPECT_TRUE(evaluated.empty()) << "a refused listen was recorded";
  // Refused listens did not advance the id counter, so the first good one still gets 0.
  EXPECT_EQ(call("listen", json{{"event", "e"}, {"target", any}, {"handler", 1}}),
            json_answer("0"));
}

// Ids are unsigned 32-bit numbers: anything else is refused, never wrapped, truncated or coerced.
TEST_F(EventPluginTest, IdsAreStrictUnsigned32BitNumbers) {
  struct Case {
    const char* name;
    json id;
    const char* reason;  // empty: accepted
  };
  // A whole number written with an exponent is accepted. 1e300 is reported in its dumped form
  // 1e+300. A boolean or numeric text fails on type before any range check.
  const Case cases[] = {
      {"zero", 0, ""},
      {"largest", 4294967295u, ""},
      {"whole number written with an exponent", json::parse("5e0"), ""},
      {"negative", -1, "expected an unsigned 32-bit integer, got -1"},
      {"fraction", 1.9, "expected an unsigned 32-bit integer, got 1.9"},
      {"one past the largest", 4294967296u, "expected an unsigned 32-bit integer, got 4294967296"},
      {"far past the largest", json::parse("1e300"), "expected an unsigned 32-bit integer, got 1e+300"},
      {"true", true, "type must be number, but is boolean"},
      {"numeric text", "7", "type must be number, but is string"},
  };
  // Each value is tried both as a listen handler and as an unlisten eventId, and both must give
  // the same reason.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    evaluated.clear();
    const std::string listened =
        call("listen", json{{"event", "e"}, {"target", {{"kind", "Any"}}}, {"handler", c.id}});
    const std::string unlistened = call("unlisten", json{{"event", "e"}, {"eventId", c.id}});
    // An empty reason marks an accepted id. The listen answer's id is not checked because the
    // counter keeps rising across cases.
    if (*c.reason == 0) {
      EXPECT_TRUE(listened.starts_with("ok ")) << listened;
      EXPECT_EQ(unlistened, json_answer("null"));
      continue;
    }
    EXPECT_EQ(listened, error(std::string("invalid args `handler` for command `listen`: ") + c.reason));
    EXPECT_EQ(unlistened, error(std::string("invalid args `eventId` for command `unlisten`: ") + c.reason));
    // A refused handler must not send a registration script.
    EXPECT_TRUE(evaluated.empty()) << "a listener was registered in the page";
  }
}

// A listen still queued when its page left (the web view showed a new document) acts for nobody.
TEST_F(EventPluginTest, ListenFromAPageThatHasLeftIsNotRecorded) {
  // Each listen carries the page generation of the document that sent it. After forget_webview,
  // main's generation no longer matches the old value. A listen stamped with the old generation
  // gets no JSON answer and leaves no listener, while one stamped with the current generation is
  // recorded.
  const json args{{"event", "bridge://close-requested"}, {"target", {{"kind", "Any"}}}, {"handler", 5}};
  const auto call_from = [&](std::uint64_t generation) {
    std::optional<CommandAnswer> answer;
    bridge::PluginInvocation invocation;
    invocation.call.command = "listen";
    invocation.call.body = args;
    invocation.call.window_label = invocation.call.webview_label = "main";
    invocation.call.page_generation = generation;
    invocation.respond = [&](CommandAnswer given) { answer = std::move(given); };
    plugin.handle(invocation);
    // True only for a JSON answer; an error or no answer both count as not recorded.
    return answer && std::holds_alternative<JsonAnswer>(*answer);
  };
  const auto old_page = bus->page_generation("main");
  bus->forget_webview("main");  // the window commits a new document
  EXPECT_FALSE(call_from(old_page));
  EXPECT_FALSE(bus->page_listens("bridge://close-requested", EventTarget::window("main")));
  EXPECT_TRUE(evaluated.empty());

  EXPECT_TRUE(call_from(bus->page_generation("main")));
  EXPECT_TRUE(bus->page_listens("bridge://close-requested", EventTarget::window("main")));
}

// Commands match exactly and case-sensitively. Unknown ones are left to other plugins, unanswered.
TEST_F(EventPluginTest, OtherCommandsAreNotItsOwn) {
  EXPECT_EQ(call("emit_all", json::object()), "not handled");
  EXPECT_EQ(call("Listen", json::object()), "not handled");
}

}  // namespace
}  // namespace morvane::webview
