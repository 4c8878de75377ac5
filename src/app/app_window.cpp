#include "app/app_window.hpp"

#include "app/application.hpp"
#include "content/local_content_root.hpp"
#include "content/offline_page.hpp"
#include "content/window_origin.hpp"

namespace morvane::app {

AppWindow::AppWindow(Application& app, std::string label, std::string first_url)
    : app_(app),
      label_(std::move(label)),
      first_url_(std::move(first_url)),
      local_content_(content::window_origin(first_url_), app.context().assets,
                     app.context().config.app.security.headers) {}

bool AppWindow::close_requested() { return true; }

void AppWindow::destroyed() { app_.window_destroyed(label_); }

void AppWindow::scheme_request(platform::SchemeRequest request, platform::SchemeReply reply) {
  if (request.scheme == content::kLocalContentScheme) {
    auto response = local_content_.respond(request.url);
    reply({response.status, std::move(response.headers), std::move(response.body)});
    return;
  }
  reply({404, {{"Content-Type", "text/plain"}}, {}});
}

std::optional<std::string> AppWindow::load_failed_page(const std::string& url) {
  return content::offline_page(url, app_.service_url());
}

void AppWindow::script_message(std::string, std::string) {}

}  // namespace morvane::app
