/*
 * Finds an entry by a linear scan of the embedded table and Brotli-decodes its bytes in 4096-byte
 * steps into a fresh vector.
 */
#include "content/content_map.hpp"

#include <brotli/decode.h>

#include <memory>

namespace morvane::content {

std::optional<std::vector<std::uint8_t>> ContentMap::get(std::string_view key) const {
  // The first entry with the key decides the result; later duplicates are never reached.
  for (const auto& entry : entries_) {
    if (entry.key != key) continue;
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[4096];
    size_t available_in = entry.compressed.size();
    const std::uint8_t* next_in = entry.compressed.data();
    for (;;) {
      size_t available_out = sizeof chunk;
      std::uint8_t* next_out = chunk;
      const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                        &available_out, &next_out, nullptr);
      // Appends whatever this step produced before checking the result, so the last partial chunk
      // is kept.
      out.insert(out.end(), chunk, next_out);
      if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
      if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
      // NEEDS_MORE_INPUT lands here too, since all input was already handed over.
      return std::nullopt;  // corrupt or truncated entry: counts as absent
    }
  }
  return std::nullopt;
}

}  // namespace morvane::content
