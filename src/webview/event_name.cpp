#include "webview/event_name.hpp"

#include <re2/re2.h>

namespace morvane::webview {

std::expected<void, std::string> check_event_name(std::string_view name) {
  // Letters and digits of any script, as the page-facing text says "alphanumeric".
  static const RE2 allowed(R"([\p{L}\p{N}\-/:_]*)");
  if (RE2::FullMatch(name, allowed)) return {};
  return std::unexpected("only alphanumeric, '-', '/', ':', '_' permitted for event names: " +
                         std::string(name));
}

}  // namespace morvane::webview
