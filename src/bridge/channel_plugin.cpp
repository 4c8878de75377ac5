/*
 * Answers the page's fetch of a stored channel message by taking it from the shared store.
 */
#include "bridge/channel_plugin.hpp"

#include "bridge/decimal_u32.hpp"

namespace morvane::bridge {

bool ChannelPlugin::handle(PluginInvocation& invocation) {
  // Any other command returns false, so the authorizer answers "not found".
  if (invocation.call.command != "fetch") return false;
  auto header = invocation.call.headers.find("Bridge-Channel-Id");
  auto id = header ? parse_decimal_u32(*header) : std::nullopt;
  if (!id) {
    invocation.respond(error_text("missing channel id header"));
    return true;
  }
  // Taking removes the entry, so a repeated fetch gets "data not found".
  auto entry = store_->take(*id);
  if (!entry) {
    invocation.respond(error_text("data not found"));
    return true;
  }
  // Converts whichever answer type was stored into the CommandAnswer variant.
  invocation.respond(std::visit([](auto&& stored) -> CommandAnswer { return std::move(stored); }, std::move(*entry)));
  return true;
}

}  // namespace morvane::bridge
