/*
 * Parses decimal ids sent by pages; std::from_chars checks the digits and the range.
 */
#include "bridge/decimal_u32.hpp"

#include <charconv>

namespace morvane::bridge {

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  // from_chars takes no sign, so a single "+" is skipped by hand; "++5" still fails.
  if (text.starts_with('+')) text.remove_prefix(1);
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace morvane::bridge
