#pragma once
// One open window and its web view, as the core sees it: answers the platform's callbacks.

#include "content/local_content_server.hpp"
#include "platform/platform.hpp"

#include <memory>
#include <string>

namespace morvane::app {

class Application;

class AppWindow : public platform::WindowClient {
 public:
  AppWindow(Application& app, std::string label, std::string first_url);

  const std::string& label() const { return label_; }
  platform::PlatformWindow* native() { return native_.get(); }
  void attach(std::unique_ptr<platform::PlatformWindow> native) { native_ = std::move(native); }

  bool close_requested() override;
  void destroyed() override;
  void scheme_request(platform::SchemeRequest request, platform::SchemeReply reply) override;
  void script_message(std::string text, std::string frame_url) override;
  std::optional<std::string> load_failed_page(const std::string& url) override;

 private:
  Application& app_;
  std::string label_;
  std::string first_url_;
  content::LocalContentServer local_content_;
  std::unique_ptr<platform::PlatformWindow> native_;
};

}  // namespace morvane::app
