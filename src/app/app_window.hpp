/*
 * Declares the platform's WindowClient for one labelled window: the platform calls its overrides,
 * while the window keeps a reference to the application, its label, its own local-content server
 * and the native window attached after creation.
 */
#pragma once
// One open window and its web view, as the core sees it: answers the platform's callbacks by
// serving local content, passing bridge calls to the authorizer and raising page events.

#include "bridge/scheme_exchange.hpp"
#include "content/local_content_server.hpp"
#include "platform/platform.hpp"
#include "webview/page_event.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace morvane::app {

class Application;

class AppWindow : public platform::WindowClient {
 public:
  AppWindow(Application& app, std::string label, std::string_view first_url);

  const std::string& label() const { return label_; }
  // Returns null until attach() has run, and the application's callers check for that.
  platform::PlatformWindow* native() { return native_.get(); }
  void attach(std::unique_ptr<platform::PlatformWindow> native) { native_ = std::move(native); }

  bool close_requested() override;
  void destroyed() override;
  void resized(std::uint32_t width, std::uint32_t height) override;
  void moved(std::int32_t x, std::int32_t y) override;
  void focus_changed(bool focused) override;
  void scale_changed(double scale, std::uint32_t width, std::uint32_t height) override;
  void theme_changed(bool dark) override;
  void drag(webview::DragNotice notice) override;
  void page_changed() override;

  // An empty optional means the request needs its body and will arrive again through
  // scheme_request().
  std::optional<platform::SchemeResponse> answer_from_head(const platform::SchemeRequest& head) override;
  void scheme_request(platform::SchemeRequest request, platform::SchemeReply reply) override;
  void script_message(std::string_view text, std::string_view document_url) override;
  webview::NavigationOutcome navigation_requested(const webview::NavigationAsk& ask) override;
  std::optional<content::FailurePage> load_failed_page(const std::string& url) override;

 private:
  bridge::SchemeRequest bridge_exchange(platform::SchemeRequest request) const;
  void bridge_request(bridge::SchemeRequest exchange, platform::SchemeReply reply);
  void raise(const webview::PageEvent& event);
  bool plugins_allow(std::string_view url);
  void open_outside(std::string address, std::string page);

  // Held by reference, so the Application must outlive every window; run() clears the window map
  // before it returns.
  Application& app_;
  std::string label_;
  content::LocalContentServer local_content_;
  // Owned here; attach() replaces and destroys any earlier native window.
  std::unique_ptr<platform::PlatformWindow> native_;
};

}  // namespace morvane::app
