#pragma once
// The bridge scheme's side of a call: requests that are answered at once, and the response a
// command's answer becomes.

#include "bridge/command_call.hpp"
#include "bridge/scheme_exchange.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <variant>

namespace morvane::bridge {

// What becomes of a request, judged from its head alone (method and headers, no body).
struct ScreenedOut {};  // a POST without this run's invoke key: dropped unread, never answered
struct ReadAndParse {};  // a POST that may run: read its body, then parse it off the UI thread
using Screening = std::variant<SchemeResponse, ScreenedOut, ReadAndParse>;

// OPTIONS and wrong methods are answered at once; a POST's invoke key is compared before anything
// else about it is looked at. `admits_key` is the authorizer's check (it reports a refusal). Then
// a POST whose head is malformed, or whose call `refusal` (the authorizer's judgement of a call by
// its head) turns down, is answered at once too, its body never read: refusing costs no copy, no
// parse and no thread hop.
Screening screen_scheme_request(const SchemeRequest& head, const std::function<bool(std::string_view)>& admits_key,
                                const std::function<std::optional<CommandAnswer>(const CommandCall&)>& refusal);

// Either the response to send right away (OPTIONS, wrong method, web view gone, parse error), or
// the parsed call to authorize; that call is answered later with scheme_answer().
std::variant<SchemeResponse, CommandCall> handle_scheme_request(const SchemeRequest& request);

// Status 200 with "Bridge-Response" "ok" or "error" and the answer's content type. Raw bytes
// move into the response (an answer can be many megabytes).
SchemeResponse scheme_answer(CommandAnswer answer);

}  // namespace morvane::bridge
