/*
 * Turns the match count into the find bar's status text.
 */
#include "app/find_in_page.hpp"

namespace morvane::app {

std::string find_status_text(std::optional<unsigned> matches) {
  if (!matches) return {};
  // Zero is checked before the cap, so "No matches" wins; 1001 gives "More than 1000 matches".
  if (*matches == 0) return "No matches";
  if (*matches == 1) return "1 match";
  if (*matches > kMaxCountedMatches) return "More than " + std::to_string(kMaxCountedMatches) + " matches";
  return std::to_string(*matches) + " matches";
}

}  // namespace morvane::app
