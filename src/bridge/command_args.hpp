#pragma once
// A command's arguments, taken by key from the call's JSON object body. Failures come back as the
// text the page receives: "invalid args `<key>` for command `<name>`: <reason>".

#include "bridge/command_call.hpp"
#include "bridge/json_text.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

std::string invalid_args_text(std::string_view key, std::string_view command, std::string_view reason);

// The value as an unsigned 32-bit integer if it is a JSON number with a whole value in range.
std::optional<std::uint32_t> strict_u32(const Json& value);

// The value under `key`; nullptr for an optional argument that is absent (or null). Fails when the
// body is raw bytes, or a required key is missing or empty.
std::expected<const Json*, std::string> find_argument(const CommandCall& call, std::string_view key, bool optional);

template <class T>
std::expected<T, std::string> decode_argument(const CommandCall& call, std::string_view key, const Json& value) {
  try {
    return value.get<T>();
  } catch (const Json::exception& error) {
    return std::unexpected(invalid_args_text(key, call.command, json_error_message(error)));
  }
}

// Ids and counters: only an integral number in 0..4294967295; never wrapped, truncated or coerced
// from a boolean.
template <>
inline std::expected<std::uint32_t, std::string> decode_argument<std::uint32_t>(const CommandCall& call,
                                                                                std::string_view key,
                                                                                const Json& value) {
  if (auto number = strict_u32(value)) return *number;
  return std::unexpected(invalid_args_text(key, call.command,
                                           value.is_number()
                                               ? "expected an unsigned 32-bit integer, got " + to_json_text(value)
                                               : "type must be number, but is " + std::string(value.type_name())));
}

template <class T>
std::expected<T, std::string> required_argument(const CommandCall& call, std::string_view key) {
  auto value = find_argument(call, key, false);
  if (!value) return std::unexpected(value.error());
  return decode_argument<T>(call, key, **value);
}

template <class T>
std::expected<std::optional<T>, std::string> optional_argument(const CommandCall& call, std::string_view key) {
  auto value = find_argument(call, key, true);
  if (!value) return std::unexpected(value.error());
  if (*value == nullptr) return std::optional<T>();
  auto decoded = decode_argument<T>(call, key, **value);
  if (!decoded) return std::unexpected(decoded.error());
  return std::optional<T>(std::move(*decoded));
}

}  // namespace morvane::bridge
