/*
 * Turns the page's event commands into calls on the shared EventBus. handle picks the command by
 * name. Each command reads its arguments from the call and stops at the first missing or malformed
 * one, answering with that error text. listen answers with the new listener's id as a JSON number;
 * unlisten, emit and emit_to answer with JSON null.
 */
#include "webview/event_plugin.hpp"

#include "bridge/command_args.hpp"
#include "webview/event_name.hpp"

namespace morvane::webview {

using bridge::CommandAnswer;
using bridge::CommandCall;
using bridge::error_text;

namespace {

const CommandAnswer nothing = bridge::JsonAnswer{"null"};

// Reads the "target" argument as JSON and parses it as an EventTarget; a parse failure is worded
// as an invalid argument of this command.
std::expected<EventTarget, std::string> target_argument(const CommandCall& call) {
  auto value = bridge::required_argument<bridge::Json>(call, "target");
  if (!value) return std::unexpected(value.error());
  auto target = EventTarget::from_json(*value);
  if (!target)
    return std::unexpected(bridge::invalid_args_text("target", call.command, target.error()));
  return target;
}

}  // namespace

EventPlugin::EventPlugin(std::shared_ptr<EventBus> bus) : bus_(std::move(bus)) {}

// Any command other than the four below gets false and no response.
bool EventPlugin::handle(bridge::PluginInvocation& invocation) {
  const CommandCall& call = invocation.call;
  if (call.command == "listen")
    invocation.respond(listen(call));
  else if (call.command == "unlisten")
    invocation.respond(unlisten(call));
  else if (call.command == "emit")
    invocation.respond(emit(call, false));
  else if (call.command == "emit_to")
    invocation.respond(emit(call, true));
  else
    return false;
  return true;
}

CommandAnswer EventPlugin::listen(const CommandCall& call) {
  auto event = bridge::required_argument<std::string>(call, "event");
  if (!event) return error_text(event.error());
  auto target = target_argument(call);
  if (!target) return error_text(target.error());
  auto handler = bridge::required_argument<std::uint32_t>(call, "handler");
  if (!handler) return error_text(handler.error());

  auto id = bus_->listen(call.webview_label, std::move(*event), std::move(*target), *handler, call.page_generation);
  if (!id) return error_text(id.error());
  return bridge::JsonAnswer{std::to_string(*id)};
}

CommandAnswer EventPlugin::unlisten(const CommandCall& call) {
  auto event = bridge::required_argument<std::string>(call, "event");
  if (!event) return error_text(event.error());
  auto id = bridge::required_argument<EventId>(call, "eventId");
  if (!id) return error_text(id.error());
  // The name is checked only after both arguments are read, so a missing argument is reported
  // before a bad name.
  if (auto valid = check_event_name(*event); !valid) return error_text(valid.error());
  bus_->unlisten(*id);
  return nothing;
}

CommandAnswer EventPlugin::emit(const CommandCall& call, bool addressed) {
  // emit addresses every listener; emit_to reads the target from the call, so its target error is
  // reported before a missing event name.
  std::expected<EventTarget, std::string> target = EventTarget::any();
  if (addressed) target = target_argument(call);
  if (!target) return error_text(target.error());
  auto event = bridge::required_argument<std::string>(call, "event");
  if (!event) return error_text(event.error());
  auto payload = bridge::optional_argument<bridge::Json>(call, "payload");
  if (!payload) return error_text(payload.error());

  // An absent payload is sent as JSON null.
  auto sent = bus_->emit_to(*target, PageEvent{std::move(*event), payload->value_or(nullptr)});
  if (!sent) return error_text(sent.error());
  return nothing;
}

}  // namespace morvane::webview
