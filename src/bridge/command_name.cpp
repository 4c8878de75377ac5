/*
 * Finds the command a bridge scheme URL names: request_path cuts off the query, fragment, scheme
 * and host, and command_name_from_path decodes what remains.
 */
#include "bridge/command_name.hpp"

#include "content/percent_decode.hpp"

namespace morvane::bridge {

std::string_view request_path(std::string_view url) {
  auto end = url.find_first_of("?#");
  if (end != std::string_view::npos) url = url.substr(0, end);
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    auto path_start = url.find('/');
    return path_start == std::string_view::npos ? std::string_view() : url.substr(path_start);
  }
  return url;
}

std::string command_name_from_path(std::string_view path) {
  if (!path.empty()) path.remove_prefix(1);
  return content::percent_decode_lossy(path);
}

}  // namespace morvane::bridge
