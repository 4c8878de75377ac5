#pragma once
// The embedded local content: keys such as "/index.html" mapped to Brotli-compressed bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace morvane::content {

struct ContentEntry {
  std::string_view key;
  std::span<const std::uint8_t> compressed;
};

// The entries compiled from dist/ at build time.
std::span<const ContentEntry> embedded_content();

class ContentMap {
 public:
  explicit ContentMap(std::span<const ContentEntry> entries = embedded_content()) : entries_(entries) {}

  // The decoded bytes of an entry; nothing when the key is absent or its bytes fail to decode.
  // Every lookup decodes the entry in full: nothing is cached.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

 private:
  std::span<const ContentEntry> entries_;
};

}  // namespace morvane::content
