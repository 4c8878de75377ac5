#pragma once
// A content map built in the test from plain texts, compressed the way the build compresses dist/.

#include "content/content_map.hpp"

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::content::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes brotli(std::string_view text) {
  Bytes out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

// A Brotli stream cut short: the decoder asks for more input and the entry counts as absent.
inline Bytes undecodable() {
  Bytes stream = brotli(std::string(2000, 'x') + "a longer text that does not fit in a couple of bytes");
  stream.resize(stream.size() / 2);
  return stream;
}

class TestContent {
 public:
  explicit TestContent(std::vector<std::pair<std::string, Bytes>> stored) : stored_(std::move(stored)) {
    for (const auto& [key, bytes] : stored_) entries_.push_back({key, bytes});
  }
  TestContent(const TestContent&) = delete;  // entries_ points into stored_
  TestContent& operator=(const TestContent&) = delete;

  ContentMap map() const { return ContentMap(entries_); }

 private:
  std::vector<std::pair<std::string, Bytes>> stored_;
  std::vector<ContentEntry> entries_;
};

inline std::string text_of(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace morvane::content::testing
