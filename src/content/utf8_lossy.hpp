#pragma once
// Reading untrusted bytes as text: every invalid UTF-8 sequence becomes U+FFFD.

#include <string>
#include <string_view>

namespace morvane::content {

// Valid UTF-8 passes through unchanged; each maximal invalid subpart is replaced by one U+FFFD,
// so a truncated multi-byte character costs one replacement, not one per byte.
std::string utf8_lossy(std::string_view bytes);

}  // namespace morvane::content
