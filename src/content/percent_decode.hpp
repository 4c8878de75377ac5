#pragma once
// Percent-decoding of URL paths into text.

#include <string>
#include <string_view>

namespace morvane::content {

// Decodes every "%XX" escape; a "%" that does not start two hex digits stays as it is. The decoded
// bytes are read as UTF-8, each invalid sequence becoming U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace morvane::content
