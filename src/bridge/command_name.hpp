#pragma once
// The command a bridge scheme request names: its URL path without the leading "/".

#include <string>
#include <string_view>

namespace morvane::bridge {

// The path of a request URL ("ipc://localhost/<path>?..."), still percent-encoded; "" when the URL
// has none.
std::string_view request_path(std::string_view url);

// Drops the path's first character, percent-decodes the rest (a "%" without two hex digits stays as
// it is) and replaces invalid UTF-8.
std::string command_name_from_path(std::string_view path);

}  // namespace morvane::bridge
