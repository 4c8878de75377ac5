#pragma once
// The bridge's page scripts for one web view, in injection order.

#include <string>
#include <string_view>
#include <vector>

namespace morvane::bridge {

struct BridgeScriptSettings {
  std::string_view invoke_key;
  std::string_view window_label;
  std::string_view webview_label;
  bool freeze_prototype = false;  // adds Object.freeze(Object.prototype) in front of the core script
};

// The message channel (window.ipc), the globals flag and internals object, the transport holding
// the invoke key, the metadata and the core script. Injected at document start into the main frame,
// before the plug-ins' scripts.
std::vector<std::string> bridge_scripts(const BridgeScriptSettings& settings);

}  // namespace morvane::bridge
