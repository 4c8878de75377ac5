/*
 * Holds what the fallback pages share: a fixed head with their styles, two escapers for putting an
 * address into HTML text or into a script data block, and a case-insensitive test for http and
 * https addresses.
 */
#include "content/failure_page_parts.hpp"

#include "content/utf8_lossy.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace morvane::content {

const std::string_view kFailurePageHead = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1.0">
<title>Morvane</title>
<style>
html, body { margin: 0; height: 100%; background: #1a1530; overflow: hidden; }
.wrapper {
  height: 100%; display: flex; flex-direction: column; align-items: center; justify-content: center;
  padding: 0 24px; box-sizing: border-box; text-align: center;
  font-family: -apple-system, "PingFang SC", sans-serif; color: #b9a9e8;
}
.ring { width: 48px; height: 48px; border: 4px solid rgba(150,120,230,.25); border-radius: 50%; }
.title { margin-top: 18px; font-size: 15px; letter-spacing: 1px; }
.address { margin-top: 8px; font-size: 13px; opacity: .7; word-break: break-all; }
button {
  margin-top: 22px; padding: 7px 28px; border: 0; border-radius: 6px; cursor: pointer;
  font: inherit; font-size: 14px; color: #1a1530; background: #9678e6;
}
button:hover { background: #a88ef0; }
button:focus-visible { outline: 2px solid #b9a9e8; outline-offset: 2px; }
.status { margin-top: 12px; min-height: 1.5em; font-size: 12px; opacity: .6; }
</style>
</head>
)";

std::string html_text(std::string_view raw) {
  std::string escaped;
  // Repairs the bytes first so escaping runs over valid UTF-8; each of the five markup characters
  // becomes an entity, so "a<b" yields "a&lt;b".
  for (const char c : utf8_lossy(raw)) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string script_json(std::string_view text) {
  // A compact dump of one JSON string, with invalid UTF-8 replaced rather than throwing and
  // non-ASCII kept as is.
  const std::string json = nlohmann::json(std::string(text)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string escaped;
  for (const char c : json) {
    if (c == '<')
      escaped += "\\u003c";
    else
      escaped += c;
  }
  return escaped;
}

bool is_web_address(std::string_view address) {
  const auto starts_with = [&](std::string_view prefix) {
    return address.size() >= prefix.size() &&
           std::ranges::equal(address.substr(0, prefix.size()), prefix, [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  };
  return starts_with("http://") || starts_with("https://");
}

}  // namespace morvane::content
