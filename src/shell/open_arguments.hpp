#pragma once
// The arguments of the `open` command, decoded from its call.

#include "bridge/command_call.hpp"

#include <expected>
#include <optional>
#include <string>

namespace morvane::shell {

struct OpenArguments {
  std::string path;
  std::optional<std::string> application;  // from `with`, through the program table
};

// `call.command` is the bare name "open". Fails with the page's invalid-arguments text for the
// first argument that does not decode.
std::expected<OpenArguments, std::string> decode_open_arguments(const bridge::CommandCall& call);

}  // namespace morvane::shell
