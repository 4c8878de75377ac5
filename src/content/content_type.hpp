#pragma once
// The Content-Type of local content: HTML recognised from its first bytes, everything else
// named by the path's extension.

#include <string_view>

namespace morvane::content {

// True when, after leading HTML whitespace, the content opens with a known HTML tag or comment
// (any ASCII case) followed by ">" or a space.
bool looks_like_html(std::string_view content);

// The type named by the text after the path's last "." (the whole path without one);
// "text/html" for anything unknown.
std::string_view content_type_from_path(std::string_view path);

// A ".svg" path is trusted as is; otherwise HTML content wins over the path's extension.
std::string_view choose_content_type(std::string_view content, std::string_view path);

}  // namespace morvane::content
