#pragma once
// The essence ("type/subtype", lower case) of a MIME type text; parameters are not needed here.

#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

// None when the text is not a MIME type: an empty or non-token type or subtype, or no "/".
std::optional<std::string> mime_essence(std::string_view text);

}  // namespace morvane::bridge
