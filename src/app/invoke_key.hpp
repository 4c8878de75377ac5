#pragma once
// The per-run secret that every bridge call must carry: 16 random bytes as 20 Z85 characters.

#include <expected>
#include <string>

namespace morvane::app {

// Reads the operating system's random source; fails with its error description.
std::expected<std::string, std::string> generate_invoke_key();

}  // namespace morvane::app
