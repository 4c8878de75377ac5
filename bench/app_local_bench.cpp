// The app's half of the local-content figures: runs the real application (its own loop, as shipped)
// with the benchmark page as its local content and six 10 MiB answers waiting in the channel-data
// table (the path every large answer takes), loads the page and prints what the page measured. The
// bare program runs the same page. Usage: app_local_bench <page file>   (needs a display)
#include "../tests/e2e/test_content.hpp"
#include "app/app_window.hpp"
#include "app/application.hpp"
#include "platform/gtk/gtk_platform.hpp"
#include "platform/gtk/gtk_window.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

struct Outcome {
  morvane::app::Application* app = nullptr;
  std::string result = R"({"error":"no result"})";
};

// The page sets its title to "result:<JSON>" when it is done.
void on_title(WebKitWebView* view, GParamSpec*, gpointer raw) {
  auto* outcome = static_cast<Outcome*>(raw);
  const char* title = webkit_web_view_get_title(view);
  if (!title || std::strncmp(title, "result:", 7) != 0) return;
  outcome->result = title + 7;
  outcome->app->exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <page file>\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1]);
  std::stringstream page;
  page << file.rdbuf();
  e2e::TestContent content;
  content.add("/page.html", page.str());

  Outcome outcome;
  platform::gtk::GtkPlatform platform;
  app::AppOptions options;
  options.content = content.entries();
  options.on_ready = [&outcome](app::Application& app) {
    outcome.app = &app;
    for (int i = 0; i < 6; ++i) app.channel_data()->store(bridge::BytesAnswer{bridge::Bytes(10u << 20, 0)});
    auto* window = static_cast<platform::gtk::GtkAppWindow*>(app.window("main")->native());
    g_signal_connect(window->web_view(), "notify::title", G_CALLBACK(on_title), &outcome);
    webkit_web_view_load_uri(window->web_view(), "bridge://localhost/page.html");
  };
  const int status = app::Application::run(platform, std::move(options));
  std::printf("%s\n", outcome.result.c_str());
  return status;
}
