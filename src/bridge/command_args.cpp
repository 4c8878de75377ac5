/*
 * Finds and checks a command's named arguments in the call's JSON body, and builds the error text
 * the page receives on failure.
 */
#include "bridge/command_args.hpp"

#include <cmath>
#include <limits>

namespace morvane::bridge {

// Key "id", command "open" and reason "bad" give "invalid args `id` for command `open`: bad".
std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return text;
}

// -1, 4294967296 and 5.5 give none, and 5.0 gives 5; booleans and strings are not JSON numbers and
// also give none.
std::optional<std::uint32_t> strict_u32(const Json& value) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= kMax) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= kMax) return static_cast<std::uint32_t>(number);
  } else if (value.is_number_float()) {
    // Page numbers are doubles; 5e0 is the same number as 5, 5.5 is not a whole one.
    const double number = value.get<double>();
    if (number >= 0 && number <= kMax && std::trunc(number) == number) return static_cast<std::uint32_t>(number);
  }
  return std::nullopt;
}

std::expected<const Json*, std::string> find_argument(const CommandCall& call, std::string_view key, bool optional) {
  const std::string& name = call.command;
  auto fail = [&](std::string reason) { return std::unexpected(invalid_args_text(key, name, reason)); };
  // An empty key is accepted only for an optional argument, which is then absent unless the body
  // has a member with an empty name.
  if (key.empty() && !optional) return fail("command " + name + " has an argument with no name with a non-optional value");
  const Json* body = std::get_if<Json>(&call.body);
  if (body == nullptr)
    return fail("command " + name + " expected a value for key " + std::string(key) + " but the IPC call used a bytes payload");
  // A body that is not an object has no keys, so an optional argument is absent and a required one
  // is reported missing.
  if (body->is_object()) {
    // For an optional argument an explicit null counts as absent; a required argument hands the
    // null on to decoding.
    if (auto it = body->find(key); it != body->end() && !(optional && it->is_null())) return &*it;
  }
  if (optional) return nullptr;
  return fail("command " + name + " missing required key " + std::string(key));
}

}  // namespace morvane::bridge
