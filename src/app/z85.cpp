/*
 * Encodes bytes as Z85, turning each 4-byte group into five base-85 digits taken from a fixed
 * alphabet.
 */
#include "app/z85.hpp"

namespace morvane::app {

std::expected<std::string, std::string> z85_encode(std::span<const std::uint8_t> bytes) {
  static constexpr char alphabet[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  if (bytes.size() % 4 != 0) return std::unexpected("Z85 input length must be a multiple of 4");
  std::string out;
  out.reserve(bytes.size() / 4 * 5);
  for (size_t i = 0; i < bytes.size(); i += 4) {
    // Each group is read big-endian, as one 32-bit number.
    std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                          (std::uint32_t{bytes[i + 2]} << 8) | bytes[i + 3];
    char block[5];
    // Digits are filled from the last, so the most significant comes first. Since 85^5 =
    // 4,437,053,125 is more than 2^32, five digits hold any group; for example, four zero bytes
    // give "00000".
    for (int j = 4; j >= 0; --j) {
      block[j] = alphabet[value % 85];
      value /= 85;
    }
    out.append(block, 5);
  }
  return out;
}

}  // namespace morvane::app
