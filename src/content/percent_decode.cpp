/*
 * Percent-decodes URL text in two passes: each '%' that starts no escape is first written as "%25"
 * so Boost.URL accepts the text, and the decoded bytes are then read as lossy UTF-8.
 */
#include "content/percent_decode.hpp"

#include "content/utf8_lossy.hpp"

#include <boost/url/decode_view.hpp>
#include <boost/url/grammar/hexdig_chars.hpp>
#include <boost/url/pct_string_view.hpp>

namespace morvane::content {
namespace {

bool starts_escape(std::string_view text, std::size_t at) {
  // Both hex digits must lie inside the text, so a "%4" at the end fails.
  return text[at] == '%' && at + 2 < text.size() && boost::urls::grammar::hexdig_chars(text[at + 1]) &&
         boost::urls::grammar::hexdig_chars(text[at + 2]);
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  // Boost.URL decodes only well-formed text, so a "%" that starts no escape is written as "%25" first.
  std::string well_formed;
  well_formed.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && !starts_escape(text, at))
      well_formed += "%25";
    else
      well_formed += text[at];
  }
  // Example: "a%zz%41" became "a%25zz%41" in the first pass and decodes to "a%zzA".
  const boost::urls::decode_view decoded(boost::urls::make_pct_string_view(well_formed).value());
  return utf8_lossy(std::string(decoded.begin(), decoded.end()));
}

}  // namespace morvane::content
