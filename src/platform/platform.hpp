#pragma once
// What the core needs from a desktop platform, and the callbacks the platform makes into the core.
// A port (gtk/, later macos/) implements Platform and PlatformWindow; the core implements the
// clients. Every call in either direction happens on the main thread, except Platform::post.

#include "app/menu_model.hpp"
#include "app/window_geometry.hpp"
#include "config/window_config.hpp"
#include "config/window_icon.hpp"
#include "content/failure_page.hpp"
#include "webview/drag_notice.hpp"
#include "webview/navigation_policy.hpp"

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::platform {

// A request a web view makes to one of our URL schemes.
struct SchemeRequest {
  std::string scheme;
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::uint8_t> body;
};

struct SchemeResponse {
  bool dropped = false;  // the request fails as if the network had: the page gets no answer at all
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers{};
  std::vector<std::uint8_t> body{};
};

// Finishes one scheme request. Call exactly once, on the main thread.
using SchemeReply = std::function<void(SchemeResponse)>;

// The core's side of one window and its web view.
class WindowClient {
 public:
  virtual ~WindowClient() = default;
  // The user asked to close the window; return false to keep it open.
  virtual bool close_requested() = 0;
  virtual void destroyed() = 0;
  virtual void resized(std::uint32_t /*width*/, std::uint32_t /*height*/) {}  // physical pixels
  virtual void moved(std::int32_t /*x*/, std::int32_t /*y*/) {}                 // physical pixels
  virtual void focus_changed(bool /*focused*/) {}
  virtual void scale_changed(double /*scale*/, std::uint32_t /*width*/, std::uint32_t /*height*/) {}
  virtual void theme_changed(bool /*dark*/) {}
  // A native drag over the web view (positions in whole points from its top-left).
  virtual void drag(webview::DragNotice /*notice*/) {}
  // A new document is being shown in the main frame.
  virtual void page_changed() {}

  // Judges a request from its head (no body yet): the response to finish it with at once, or none
  // when its body is worth reading; scheme_request() then gets the request with its body.
  virtual std::optional<SchemeResponse> answer_from_head(const SchemeRequest& /*head*/) { return std::nullopt; }
  virtual void scheme_request(SchemeRequest request, SchemeReply reply) = 0;
  // Text posted by page script to the "ipc" message handler, with the address of the document
  // that posted it (empty when that cannot be told for certain). Both views are valid only during
  // the call.
  virtual void script_message(std::string_view text, std::string_view document_url) = 0;
  // A navigation of any frame or a new window the page asks for: what the view does with it.
  virtual webview::NavigationOutcome navigation_requested(const webview::NavigationAsk& ask) {
    return ask.new_window ? webview::NavigationOutcome::Stay : webview::NavigationOutcome::Show;
  }
  // The main frame failed to load for a network reason; returns the page to show instead.
  virtual std::optional<content::FailurePage> load_failed_page(const std::string& /*url*/) { return std::nullopt; }
};

struct WindowSpec {
  config::WindowConfig record;
  // Where the window goes, given its whole size in points (the page's area plus what the port
  // draws around it); nothing leaves it to the window manager.
  std::function<std::optional<app::LogicalPosition>(double width, double height)> position;
  config::WindowIcon icon;
  std::vector<std::string> scripts;  // injected at document start into the main frame, in order
  std::vector<std::string> schemes;  // URL schemes routed to WindowClient::scheme_request
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;
  virtual void evaluate_script(const std::string& script) = 0;
  virtual void close() = 0;  // asks like the close button does
  virtual void toggle_maximize() = 0;
  virtual void present() = 0;  // shows the window in front, with the keyboard focus
};

struct Monitor {
  app::WorkArea work_area;
  double scale = 1.0;
};

// How the loop reports back to the core.
struct LoopHandlers {
  std::function<void()> launched;        // once, on the loop's first iteration
  std::function<void()> quit_requested;  // the user or the system asks the app to end (Quit, SIGINT, SIGTERM, SIGHUP)
  std::function<void(std::string)> failed;  // an error escaped a callback; the loop runs on until quit()
  // The display is gone: nothing more can be drawn or asked. Returns the status the process then
  // ends with, at once.
  std::function<int(std::string)> display_lost;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Connects to the display; fails when there is none. The name is how the app presents itself;
  // the identifier names its data folders.
  virtual std::expected<void, std::string> init(const std::string& application_name,
                                                const std::string& identifier) = 0;
  // The name the system reports for the running app (may be empty).
  virtual std::string application_name() = 0;
  virtual void set_menu(app::Menu menu) = 0;
  virtual Monitor primary_monitor() = 0;
  virtual std::expected<std::unique_ptr<PlatformWindow>, std::string> create_window(WindowSpec spec,
                                                                                    WindowClient& client) = 0;
  // The folder where the web engine keeps this app's data (valid after init()).
  virtual std::string data_folder() = 0;
  // Runs the loop until quit() is called. Termination signals that arrived since the platform was
  // made are handled once it runs.
  virtual void run(LoopHandlers handlers) = 0;
  // Runs `ready` on the main thread whenever `fd` becomes readable, until the loop ends.
  virtual void watch_readable(int fd, std::function<void()> ready) = 0;
  virtual void quit() = 0;
  // Thread-safe: runs the task on the main thread on a later loop iteration.
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace morvane::platform
