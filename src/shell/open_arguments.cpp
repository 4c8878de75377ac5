#include "shell/open_arguments.hpp"

#include "shell/platform_opener.hpp"

#include <variant>

namespace morvane::shell {
namespace {

constexpr std::string_view command = "open";

std::string invalid_args(std::string_view key, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

// The value under `key`; nullopt when it is absent (or null, for an optional argument).
std::expected<std::optional<std::string>, std::string> text_argument(const bridge::CommandBody& body,
                                                                     std::string_view key, bool required) {
  const std::string name(key);
  if (std::holds_alternative<bridge::Bytes>(body))
    return std::unexpected(invalid_args(key, "command " + std::string(command) + " expected a value for key " +
                                                 name + " but the IPC call used a bytes payload"));
  const auto& json = std::get<bridge::Json>(body);
  const auto value = json.is_object() ? json.find(name) : json.end();
  const bool absent = !json.is_object() || value == json.end();
  if (absent || (!required && value->is_null())) {
    if (required) return std::unexpected(invalid_args(key, "command " + std::string(command) + " missing required key " + name));
    return std::nullopt;
  }
  try {
    return value->get<std::string>();
  } catch (const bridge::Json::exception& error) {  // the decoder's own words
    return std::unexpected(invalid_args(key, error.what()));
  }
}

}  // namespace

std::expected<OpenArguments, std::string> decode_open_arguments(const bridge::CommandBody& body) {
  auto path = text_argument(body, "path", true);
  if (!path) return std::unexpected(path.error());
  auto with = text_argument(body, "with", false);
  if (!with) return std::unexpected(with.error());

  OpenArguments arguments{.path = std::move(**path), .application = std::nullopt};
  if (*with) {
    const auto application = PlatformOpener::application_named(**with);
    if (!application) return std::unexpected(invalid_args("with", "unknown program " + **with));
    arguments.application = std::string(*application);
  }
  return arguments;
}

}  // namespace morvane::shell
