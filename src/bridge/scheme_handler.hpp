#pragma once
// The bridge scheme's side of a call: requests that are answered at once, and the response a
// command's answer becomes.

#include "bridge/command_call.hpp"
#include "bridge/scheme_exchange.hpp"

#include <variant>

namespace morvane::bridge {

// Either the response to send right away (OPTIONS, wrong method, web view gone, parse error), or
// the parsed call to authorize; that call is answered later with scheme_answer().
std::variant<SchemeResponse, CommandCall> handle_scheme_request(const SchemeRequest& request);

// Status 200 with "Bridge-Response" "ok" or "error" and the answer's content type. Raw bytes
// move into the response (an answer can be many megabytes).
SchemeResponse scheme_answer(CommandAnswer answer);

}  // namespace morvane::bridge
