#include "app/app_window.hpp"

#include "app/application.hpp"

namespace morvane::app {

AppWindow::AppWindow(Application& app, std::string label, std::string first_url)
    : app_(app), label_(std::move(label)), first_url_(std::move(first_url)) {}

bool AppWindow::close_requested() { return true; }

void AppWindow::destroyed() { app_.window_destroyed(label_); }

void AppWindow::scheme_request(platform::SchemeRequest, platform::SchemeReply reply) {
  reply({404, {{"Content-Type", "text/plain"}}, {}});
}

void AppWindow::script_message(std::string, std::string) {}

}  // namespace morvane::app
