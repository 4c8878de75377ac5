/*
 * Maps a request URL under the local content root to a path and looks it up in the content map
 * through a fixed chain of candidate keys that ends at /index.html. It builds the answer with the
 * window origin as Access-Control-Allow-Origin. HTML bodies are rewritten as lossy UTF-8 before
 * the content type is chosen, and a miss on every key gives a 500 plain-text answer.
 */
#include "content/local_content_server.hpp"

#include "content/content_type.hpp"
#include "content/local_content_root.hpp"
#include "content/percent_decode.hpp"
#include "content/utf8_lossy.hpp"

#include <array>
#include <optional>

namespace morvane::content {

namespace {

constexpr std::string_view kAllowOrigin = "Access-Control-Allow-Origin";
constexpr std::string_view kContentType = "Content-Type";
constexpr std::string_view kFallbackKey = "/index.html";

// The path below the local content root; query and fragment play no part.
std::string_view request_path(std::string_view request_url) {
  // Cuts at the first '?' or '#'. A URL outside the root gives an empty path, which normalise then
  // turns into index.html.
  request_url = request_url.substr(0, request_url.find_first_of("?#"));
  if (!request_url.starts_with(kLocalContentRoot)) return {};
  return request_url.substr(kLocalContentRoot.size());
}

// Example: "/docs/" loses its trailing slash, decodes to "/docs" and comes back as "docs"; both ""
// and "/" become "index.html".
std::string normalise(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percent_decode_lossy(path);
  if (decoded.empty()) return "index.html";
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  return decoded;
}

std::string key_for(std::string_view path) {
  return path.starts_with('/') ? std::string(path) : "/" + std::string(path);
}

struct FoundContent {
  std::string key;
  std::vector<std::uint8_t> bytes;
};

std::optional<FoundContent> find_content(const ContentMap& content, const std::string& path) {
  // For "docs" the keys tried are "/docs", "/docs.html", "/docs/index.html" and then
  // "/index.html"; the first one present wins.
  const std::array<std::string, 4> chain = {key_for(path), key_for(path + ".html"),
                                            key_for(path + "/index.html"), std::string(kFallbackKey)};
  for (const auto& key : chain)
    if (auto bytes = content.get(key)) return FoundContent{key, std::move(*bytes)};
  return std::nullopt;
}

std::string_view as_text(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::uint8_t> as_bytes(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace

LocalContentServer::LocalContentServer(std::string window_origin, ContentMap content, ResponseHeaders extra_headers)
    : window_origin_(std::move(window_origin)), content_(content), extra_headers_(std::move(extra_headers)) {}

Response LocalContentServer::respond(std::string_view request_url) const {
  const std::string path = normalise(request_path(request_url));
  auto found = find_content(content_, path);
  if (!found) {
    return Response{.status = 500,
                    .headers = {{std::string(kContentType), "text/plain"},
                                {std::string(kAllowOrigin), window_origin_}},
                    .body = as_bytes("asset not found: " + path)};
  }
  // The choice goes by the matched key, so a fallback index.html is also made valid UTF-8, with
  // U+FFFD in place of bad bytes.
  if (found->key.ends_with(".html")) found->bytes = as_bytes(utf8_lossy(as_text(found->bytes)));

  Response response{.status = 200, .headers = extra_headers_, .body = {}};
  response.headers.emplace_back(kAllowOrigin, window_origin_);
  // The type is picked from the requested path, not from the key that matched.
  response.headers.emplace_back(kContentType, choose_content_type(as_text(found->bytes), path));
  response.body = std::move(found->bytes);
  return response;
}

}  // namespace morvane::content
