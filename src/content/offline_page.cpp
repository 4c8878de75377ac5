#include "content/offline_page.hpp"

#include "content/utf8_lossy.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace morvane::content::scripts {
extern const std::string_view offline_retry;
}

namespace morvane::content {

namespace {

constexpr std::string_view kPageStart = R"(<!DOCTYPE html>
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
<body>
<div class="wrapper">
  <div class="ring"></div>
  <div class="title">Morvane · 无法连接</div>
  <div class="address">)";

constexpr std::string_view kPageMiddle = R"(</div>
  <button id="retry" type="button">重试</button>
  <div class="status" id="retry-status" aria-live="polite"></div>
</div>
<script type="application/json" id="retry-address">)";

constexpr std::string_view kScriptStart = R"(</script>
<script>
)";

constexpr std::string_view kPageEnd = R"(</script>
</body>
</html>
)";

std::string html_text(std::string_view raw) {
  std::string escaped;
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

// JSON for a data block inside <script>: with every "<" escaped, neither "</script>" nor "<!--"
// can end or change the block.
std::string script_json(std::string_view text) {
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

// Only a web address is navigated back to: a "javascript:" or other address from the engine
// must never turn into script run by this page.
bool is_web_address(std::string_view address) {
  const auto starts_with = [&](std::string_view prefix) {
    return address.size() >= prefix.size() &&
           std::ranges::equal(address.substr(0, prefix.size()), prefix, [](char a, char b) {
             return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
  };
  return starts_with("http://") || starts_with("https://");
}

}  // namespace

std::string offline_page(std::string_view failed_url, std::string_view service_url) {
  std::string page;
  page.reserve(kPageStart.size() + kPageMiddle.size() + scripts::offline_retry.size() + 512);
  page += kPageStart;
  page += html_text(service_url);
  page += kPageMiddle;
  page += script_json(is_web_address(failed_url) ? failed_url : service_url);
  page += kScriptStart;
  page += scripts::offline_retry;
  page += kPageEnd;
  return page;
}

}  // namespace morvane::content
