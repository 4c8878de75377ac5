/*
 * Builds the four page scripts of one web view, filling the invoke key and the window and webview
 * labels into their script templates as JSON string literals.
 */
#include "bridge/bridge_scripts.hpp"

#include "bridge/json_text.hpp"

#include <utility>

namespace morvane::bridge::scripts {
extern const std::string_view bridge_globals;
extern const std::string_view invoke_transport;
extern const std::string_view webview_metadata;
extern const std::string_view bridge_core;
}  // namespace morvane::bridge::scripts

namespace morvane::bridge {

namespace {

using Substitution = std::pair<std::string_view, std::string>;

// Replaces each placeholder with its value in one pass, so a value is never scanned again.
std::string fill(std::string_view script, const std::vector<Substitution>& substitutions) {
  std::string filled;
  filled.reserve(script.size());
  std::size_t position = 0;
  // Each round finds the earliest of all placeholders after position, and on a tie the one listed
  // first wins. Text copied in from a value is never searched again, so a label that contains
  // "__MORVANE_WEBVIEW_LABEL__" stays literal.
  while (position < script.size()) {
    std::size_t next = std::string_view::npos;
    const Substitution* found = nullptr;
    for (const auto& substitution : substitutions) {
      auto at = script.find(substitution.first, position);
      if (at < next) next = at, found = &substitution;
    }
    if (found == nullptr) break;
    filled.append(script.substr(position, next - position)).append(found->second);
    position = next + found->first.size();
  }
  // Appends what follows the last placeholder, or the whole script when none was found.
  filled.append(script.substr(std::min(position, script.size())));
  return filled;
}

// Serialising the value as a JSON string gives a quoted, escaped literal that the page's script
// reads as the same text.
std::string json_string(std::string_view text) { return to_json_text(Json(std::string(text))); }

}  // namespace

std::vector<std::string> bridge_scripts(const BridgeScriptSettings& settings) {
  std::string core(scripts::bridge_core);
  // The freeze goes in front of the core script only, so the globals, transport and metadata
  // scripts before it are unaffected by it.
  if (settings.freeze_prototype) core.insert(0, "Object.freeze(Object.prototype);\n");
  return {
      std::string(scripts::bridge_globals),
      fill(scripts::invoke_transport, {{"__MORVANE_INVOKE_KEY__", json_string(settings.invoke_key)}}),
      fill(scripts::webview_metadata, {{"__MORVANE_WINDOW_LABEL__", json_string(settings.window_label)},
                                       {"__MORVANE_WEBVIEW_LABEL__", json_string(settings.webview_label)}}),
      std::move(core),
  };
}

}  // namespace morvane::bridge
