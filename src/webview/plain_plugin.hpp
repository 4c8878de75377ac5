#pragma once
// A core plug-in that contributes at most a page script: its commands are granted names whose
// effects nothing in this app needs, so it handles none and callers answer "not found".

#include <string_view>

#include "bridge/plugin.hpp"

namespace morvane::webview {

class PlainPlugin final : public bridge::Plugin {
 public:
  PlainPlugin(std::string_view name, std::string_view page_script = {})
      : name_(name), page_script_(page_script) {}

  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return page_script_; }

 private:
  std::string_view name_;         // static text
  std::string_view page_script_;  // embedded script
};

}  // namespace morvane::webview
