#include "content/utf8_lossy.hpp"

namespace morvane::content {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Continuation bytes a lead byte may take, with the narrowed range of its first continuation
// (this is what excludes overlong forms, surrogates and code points above U+10FFFF).
struct LeadByte {
  std::size_t continuations;
  unsigned char first_low;
  unsigned char first_high;
};

constexpr LeadByte classify(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {1, 0x80, 0xBF};
  if (lead == 0xE0) return {2, 0xA0, 0xBF};
  if (lead == 0xED) return {2, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {2, 0x80, 0xBF};
  if (lead == 0xF0) return {3, 0x90, 0xBF};
  if (lead == 0xF4) return {3, 0x80, 0x8F};
  if (lead >= 0xF1 && lead <= 0xF3) return {3, 0x80, 0xBF};
  return {0, 0, 0};  // a stray continuation byte or a lead byte that never starts valid UTF-8
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) {
      text += static_cast<char>(lead);
      ++at;
      continue;
    }
    const LeadByte shape = classify(lead);
    if (shape.continuations == 0) {
      text += kReplacement;
      ++at;
      continue;
    }
    std::size_t end = at + 1;
    for (std::size_t k = 0; k < shape.continuations && end < bytes.size(); ++k, ++end) {
      const auto byte = static_cast<unsigned char>(bytes[end]);
      const unsigned char low = k == 0 ? shape.first_low : 0x80;
      const unsigned char high = k == 0 ? shape.first_high : 0xBF;
      if (byte < low || byte > high) break;
    }
    if (end - at == shape.continuations + 1)
      text += bytes.substr(at, end - at);
    else
      text += kReplacement;  // the byte that broke the sequence starts the next round
    at = end;
  }
  return text;
}

}  // namespace morvane::content
