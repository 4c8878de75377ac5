#pragma once
// Where the embedded content is served: every web view registers a handler for this scheme, and
// the authorizer treats pages below this root as local content.

#include <string_view>

namespace morvane::content {

inline constexpr std::string_view kLocalContentScheme = "bridge";
inline constexpr std::string_view kLocalContentHost = "localhost";
inline constexpr std::string_view kLocalContentRoot = "bridge://localhost";

}  // namespace morvane::content
