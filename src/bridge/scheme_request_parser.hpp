#pragma once
// Reads a command call out of a bridge scheme POST request.

#include "bridge/command_call.hpp"
#include "bridge/scheme_exchange.hpp"

#include <expected>
#include <string>

namespace morvane::bridge {

// Checks, in order, the command name, content type, invoke key, Origin, both callback ids and the
// body; the first failure ends parsing with the text the page receives.
std::expected<CommandCall, std::string> parse_scheme_request(const SchemeRequest& request);

// The same checks on the head alone (every header, no body): the call it gives has an empty body.
// Cheap enough for the UI thread, which judges a call by it before the body is read.
std::expected<CommandCall, std::string> parse_scheme_head(const SchemeRequest& request);

}  // namespace morvane::bridge
