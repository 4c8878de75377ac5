#pragma once
// Answers every request a web view makes under the local content root. Pure: it reads only the
// immutable content map and what it was built with, so any thread may call it at any time.

#include "content/content_map.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::content {

// Response headers in the order they are sent.
using ResponseHeaders = std::vector<std::pair<std::string, std::string>>;

struct Response {
  int status = 200;
  ResponseHeaders headers;
  std::vector<std::uint8_t> body;
};

class LocalContentServer {
 public:
  // `window_origin` is the origin of the web view's first address (see window_origin()).
  // `extra_headers` are added to every successful answer, before the server's own headers.
  explicit LocalContentServer(std::string window_origin, ContentMap content = ContentMap{},
                              ResponseHeaders extra_headers = {});

  // Every path finds the fallback page unless even that is missing, which answers 500.
  Response respond(std::string_view request_url) const;

 private:
  std::string window_origin_;
  ContentMap content_;
  ResponseHeaders extra_headers_;
};

}  // namespace morvane::content
