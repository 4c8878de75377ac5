/*
 * Picks a Content-Type for local content. choose_content_type takes a ".svg" path at its word;
 * otherwise it asks looks_like_html, which skips leading HTML whitespace and tries each opener in
 * any case, and then falls back to the extension table, whose misses become text/html.
 */
#include "content/content_type.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace morvane::content {

namespace {

constexpr std::string_view kHtml = "text/html";

// Kept upper-case: opens_with upper-cases only the content side before comparing.
constexpr std::array<std::string_view, 17> kHtmlOpeners = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD",  "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",      "<BODY",   "<BR", "<P",   "<!--"};

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kTypesByExtension = {{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

constexpr bool is_html_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool opens_with(std::string_view content, std::string_view opener) {
  if (content.size() <= opener.size()) return false;  // the opener must be followed by ">" or " "
  const bool same = std::ranges::equal(content.substr(0, opener.size()), opener,
                                       [](char a, char b) { return ascii_upper(a) == b; });
  // Requiring a following ">" or space keeps "<B" from claiming "<BODY>" and "<A" from claiming
  // "<ABBR>".
  const char next = content[opener.size()];
  return same && (next == '>' || next == ' ');
}

}  // namespace

bool looks_like_html(std::string_view content) {
  // Example: "\n  <html lang=zh>" skips three whitespace bytes, then matches "<HTML" followed by a
  // space.
  const auto start = std::ranges::find_if_not(content, is_html_whitespace);
  content.remove_prefix(static_cast<std::size_t>(start - content.begin()));
  return std::ranges::any_of(kHtmlOpeners, [&](std::string_view opener) { return opens_with(content, opener); });
}

std::string_view content_type_from_path(std::string_view path) {
  const auto dot = path.rfind('.');
  // With no dot the whole path is the key: "/README" is looked up as is and, unknown, becomes
  // text/html.
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [known, type] : kTypesByExtension)
    if (extension == known) return type;
  return kHtml;
}

std::string_view choose_content_type(std::string_view content, std::string_view path) {
  // Checked before sniffing because an SVG file may open with "<!-- " and would otherwise be
  // served as HTML.
  if (path.ends_with(".svg")) return content_type_from_path(path);
  if (looks_like_html(content)) return kHtml;
  return content_type_from_path(path);
}

}  // namespace morvane::content
