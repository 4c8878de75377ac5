#pragma once
// Glob patterns on window and web view labels: "*", "?" and "[...]", case-sensitive, whole label.

#include <string_view>

namespace morvane::bridge {

bool label_matches(std::string_view pattern, std::string_view label);

}  // namespace morvane::bridge
