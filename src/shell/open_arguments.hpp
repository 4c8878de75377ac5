#pragma once
// The arguments of the `open` command, decoded from a call's body.

#include "bridge/command_call.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::shell {

struct OpenArguments {
  std::string path;
  std::optional<std::string> application;  // from `with`, through the program table
};

// Fails with the page's invalid-arguments text for the first argument that does not decode.
std::expected<OpenArguments, std::string> decode_open_arguments(const bridge::CommandBody& body);

}  // namespace morvane::shell
