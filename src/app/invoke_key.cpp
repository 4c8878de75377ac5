/*
 * Generates the per-run bridge key from the kernel's random source, returned as Z85 text.
 */
#include "app/invoke_key.hpp"

#include "app/z85.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace morvane::app {

std::expected<std::string, std::string> generate_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  size_t filled = 0;
  // getrandom may return fewer bytes than asked, so the loop keeps filling from where it stopped;
  // a call cut short by a signal is simply retried.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      // errno is saved first, because strerror and to_string may change it.
      const int error = errno;
      return std::unexpected(std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")");
    }
    filled += static_cast<size_t>(got);
  }
  // 16 is a multiple of 4, so the encoding cannot fail and gives 20 characters.
  return z85_encode(bytes);
}

}  // namespace morvane::app
