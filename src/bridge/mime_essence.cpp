/*
 * Reduces a Content-Type value to its lower-case essence. The value is trimmed of HTTP whitespace,
 * split at the first "/" and cut at the first ";" after it, and both halves must be HTTP tokens.
 */
#include "bridge/mime_essence.hpp"

#include <algorithm>

namespace morvane::bridge {

namespace {

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_token_char(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool is_token(std::string_view text) { return !text.empty() && std::ranges::all_of(text, is_token_char); }

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
  return trim_end(text);
}

}  // namespace

std::optional<std::string> mime_essence(std::string_view text) {
  text = trim(text);
  auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  auto type = text.substr(0, slash);
  // With no ";", find returns npos and the subtraction gives a huge length, which substr clamps to
  // the end. For example, " text/HTML ; charset=x" gives "text/html". Whitespace before the "/" is
  // not trimmed, so "text /html" fails the token check.
  auto subtype = trim_end(text.substr(slash + 1, text.find(';', slash + 1) - slash - 1));
  if (!is_token(type) || !is_token(subtype)) return std::nullopt;
  std::string essence;
  essence.reserve(type.size() + 1 + subtype.size());
  essence.append(type).append("/").append(subtype);
  std::ranges::transform(essence, essence.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return essence;
}

}  // namespace morvane::bridge
