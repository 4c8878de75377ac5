#pragma once
// Unsigned 32-bit numbers written in decimal, as pages send callback and data ids.

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::bridge {

// Digits only, with one optional leading "+"; leading zeros are fine; nothing above 4294967295.
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

}  // namespace morvane::bridge
