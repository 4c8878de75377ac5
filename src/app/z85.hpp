#pragma once
// Z85 text encoding (ZeroMQ RFC 32): every 4 bytes become 5 printable characters.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace morvane::app {

// Fails when the input length is not a multiple of 4.
std::expected<std::string, std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace morvane::app
