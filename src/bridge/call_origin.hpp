#pragma once
// Where a call came from: local content (served under the local content root) or a remote page.

#include <optional>
#include <string>
#include <string_view>

namespace morvane::bridge {

struct CallOrigin {
  std::optional<std::string> remote_url;  // none: local content

  static CallOrigin local_content() { return {}; }
  static CallOrigin remote(std::string url) { return {std::move(url)}; }
  bool is_local() const { return !remote_url; }
};

// Local content when the URL's scheme and host are those of the local content root; anything
// else, an unparsable URL included, is remote.
CallOrigin call_origin_of(std::string_view url);

}  // namespace morvane::bridge
