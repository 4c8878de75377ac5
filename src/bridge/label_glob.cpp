#include "bridge/label_glob.hpp"

#include <fnmatch.h>

#include <string>

namespace morvane::bridge {

bool label_matches(std::string_view pattern, std::string_view label) {
  // fnmatch stops at the first NUL, so a label with an embedded NUL could match on its prefix.
  if (pattern.contains('\0') || label.contains('\0')) return false;
  return ::fnmatch(std::string(pattern).c_str(), std::string(label).c_str(), 0) == 0;
}

}  // namespace morvane::bridge
