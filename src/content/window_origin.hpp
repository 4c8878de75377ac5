#pragma once
// The origin a web view's local content answers name in Access-Control-Allow-Origin: the origin
// of the first address that web view was given.

#include <string>
#include <string_view>

namespace morvane::content {

// "scheme://host", with ":port" only when the port is not the scheme's default; "null" for a
// data: address, an address without a host, or text that is not an absolute address.
std::string window_origin(std::string_view address);

}  // namespace morvane::content
