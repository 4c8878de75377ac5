#pragma once
// Local content for tests: pages served under bridge://localhost, compressed like the real map.

#include "content/content_map.hpp"

#include <brotli/encode.h>

#include <deque>
#include <span>
#include <string>
#include <vector>

namespace morvane::e2e {

class TestContent {
 public:
  // Adds a page under `key` ("/index.html", "/test.html"). Keep this object alive while the app runs.
  TestContent& add(std::string key, const std::string& body) {
    std::vector<std::uint8_t> packed(BrotliEncoderMaxCompressedSize(body.size()) + 64);
    size_t size = packed.size();
    BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
                          reinterpret_cast<const std::uint8_t*>(body.data()), &size, packed.data());
    packed.resize(size);
    keys_.push_back(std::move(key));
    bytes_.push_back(std::move(packed));
    entries_.push_back({keys_.back(), bytes_.back()});
    return *this;
  }

  std::span<const content::ContentEntry> entries() const { return entries_; }

 private:
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> bytes_;
  std::vector<content::ContentEntry> entries_;
};

}  // namespace morvane::e2e
