#include "bridge/call_origin.hpp"

#include "content/local_content_root.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

#include <algorithm>

namespace morvane::bridge {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

CallOrigin call_origin_of(std::string_view url) {
  // No development server and no custom page schemes exist, so the content root is the only local base.
  auto parsed = boost::urls::parse_uri(url);
  if (parsed && parsed->has_authority() && equals_ignoring_ascii_case(parsed->scheme(), content::kLocalContentScheme) &&
      equals_ignoring_ascii_case(parsed->encoded_host(), content::kLocalContentHost))
    return CallOrigin::local_content();
  return CallOrigin::remote(std::string(url));
}

}  // namespace morvane::bridge
