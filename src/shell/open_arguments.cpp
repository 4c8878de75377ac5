/*
 * Decodes the `open` command's path and optional program, refusing in turn an argument that does
 * not decode, a program chosen by a remote page, a NUL in either value, and an unknown program
 * name.
 */
#include "shell/open_arguments.hpp"

#include "bridge/command_args.hpp"
#include "shell/platform_opener.hpp"

namespace morvane::shell {
namespace {

bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

std::expected<OpenArguments, std::string> decode_open_arguments(const bridge::CommandCall& call,
                                                                const OpenPattern& pattern, bool remote_caller) {
  auto path = bridge::required_argument<std::string>(call, "path");
  if (!path) return std::unexpected(path.error());
  auto with = bridge::optional_argument<std::string>(call, "with");
  if (!with) return std::unexpected(with.error());
  // This check comes before the NUL and name checks, so a remote caller gets this text whatever
  // `with` holds.
  if (*with && remote_caller)
    return std::unexpected(bridge::invalid_args_text("with", call.command, "a remote page cannot choose the program"));
  if (holds_nul(*path) || (*with && holds_nul(**with))) return std::unexpected(pattern.refusal());

  OpenArguments arguments{.path = std::move(*path), .application = std::nullopt};
  if (*with) {
    const auto application = PlatformOpener::application_named(**with);
    if (!application) return std::unexpected(bridge::invalid_args_text("with", call.command, "unknown program " + **with));
    // Stores the table's application name, not the page's spelling: "chrome" and "CHROME" both
    // give "Google Chrome".
    arguments.application = std::string(*application);
  }
  return arguments;
}

}  // namespace morvane::shell
