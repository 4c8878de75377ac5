#pragma once
// The arguments of the `open` command, decoded from its call.

#include "bridge/command_call.hpp"
#include "shell/open_pattern.hpp"

#include <expected>
#include <optional>
#include <string>

namespace morvane::shell {

struct OpenArguments {
  std::string path;
  std::optional<std::string> application;  // from `with`, through the program table
};

// `call.command` is the bare name "open". Fails with the page's invalid-arguments text for the
// first argument that does not decode, and for any `with` from a `remote_caller` (a page of a
// remote origin sends addresses; which program runs is not its choice). A value holding a NUL
// is refused with `pattern`'s refusal: the program would receive it cut short, not as checked.
std::expected<OpenArguments, std::string> decode_open_arguments(const bridge::CommandCall& call,
                                                                const OpenPattern& pattern,
                                                                bool remote_caller = false);

}  // namespace morvane::shell
