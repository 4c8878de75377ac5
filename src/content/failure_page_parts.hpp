#pragma once
// What the pages shown for a failed load share: the fallback page's look, and escaping for the
// addresses they name.

#include <string>
#include <string_view>

namespace morvane::content {

// From the doctype to the end of <head>: the fallback page's colours and layout, a ring, a title
// line, an address line, a button and a status line.
extern const std::string_view kFailurePageHead;

// Text for HTML content or a quoted attribute: invalid UTF-8 replaced, markup characters escaped.
std::string html_text(std::string_view raw);

// JSON for a data block inside <script>: with every "<" escaped, neither "</script>" nor "<!--"
// can end or change the block.
std::string script_json(std::string_view text);

// An http or https address (any letter case). Only such an address is ever navigated to by these
// pages: a "javascript:" or other address from the engine must never turn into script they run.
bool is_web_address(std::string_view address);

}  // namespace morvane::content
