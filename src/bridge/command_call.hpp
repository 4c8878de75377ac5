#pragma once
// What travels through the bridge: a page's command call and the answer it gets.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace morvane::bridge {

using Json = nlohmann::json;
using Bytes = std::vector<std::uint8_t>;

// Request headers in arrival order; names compare without regard to ASCII case.
class Headers {
 public:
  Headers() = default;
  Headers(std::initializer_list<std::pair<std::string, std::string>> entries) : entries_(entries) {}

  void add(std::string name, std::string value) { entries_.emplace_back(std::move(name), std::move(value)); }

  std::optional<std::string_view> find(std::string_view name) const {
    for (const auto& [key, value] : entries_)
      if (std::ranges::equal(key, name, [](char a, char b) { return lower(a) == lower(b); })) return value;
    return std::nullopt;
  }

  const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }

 private:
  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  std::vector<std::pair<std::string, std::string>> entries_;
};

// The body of a call: JSON, or raw bytes for binary payloads.
using CommandBody = std::variant<Json, Bytes>;

struct CommandCall {
  std::string command;  // "plugin:<plugin>|<command>", or the bare name once dispatched to a plug-in
  std::uint32_t callback = 0;  // page callback id run on success
  std::uint32_t error = 0;     // page callback id run on failure
  std::string url;             // address of the calling page
  CommandBody body = Json::object();
  Headers headers;
  std::string invoke_key;
  std::string window_label;
  std::string webview_label;
  std::uint64_t page_generation = 0;  // of the web view's document when the call arrived
};

// A command's answer: JSON text, raw bytes, or an error value (usually a JSON string).
struct JsonAnswer {
  std::string json;
};
struct BytesAnswer {
  Bytes bytes;
};
struct ErrorAnswer {
  Json value;
};
using CommandAnswer = std::variant<JsonAnswer, BytesAnswer, ErrorAnswer>;

inline CommandAnswer error_text(std::string text) { return ErrorAnswer{Json(std::move(text))}; }

// Delivers an answer to the page that made the call. Called once, from any thread.
using Responder = std::function<void(CommandAnswer)>;

}  // namespace morvane::bridge
