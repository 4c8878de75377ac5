#pragma once
// One request on the bridge scheme ("ipc://localhost/<command>") and the response it gets.

#include "bridge/command_call.hpp"

#include <string>
#include <utility>
#include <vector>

namespace morvane::bridge {

struct SchemeRequest {
  std::string method;
  std::string url;  // "ipc://localhost/plugin%3Ashell%7Copen"
  Headers headers;
  Bytes body;
  bool webview_exists = true;  // false once the web view that sent it is gone
  std::string window_label;
  std::string webview_label;
};

struct SchemeResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  Bytes body;

  bool operator==(const SchemeResponse&) const = default;
};

}  // namespace morvane::bridge
