// The app's half of the local-content figures: runs the real application with the benchmark page as
// its local content and six 10 MiB answers waiting in the channel-data table (the path every large
// answer takes), loads the page and prints what it measured. The bare program runs the same page.
// Usage: app_local_bench <page file>   (needs a display)
#include "../tests/e2e/app_driver.hpp"
#include "../tests/e2e/test_content.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>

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

  std::string result = "{\"error\":\"no result\"}";
  const int status = e2e::run_app({.content = content.entries()}, [&](e2e::AppDriver& app) {
    for (int i = 0; i < 6; ++i)
      app.app().channel_data()->store(bridge::BytesAnswer{bridge::Bytes(10u << 20, 0)});
    if (!app.load("bridge://localhost/page.html", std::chrono::seconds(30))) return;
    const std::string done =
        app.wait_js("return document.title.startsWith('result:');", "true", std::chrono::seconds(120));
    if (done == "true") result = nlohmann::json::parse(app.js("return document.title.slice(7);")).get<std::string>();
  });
  std::printf("%s\n", result.c_str());
  return status;
}
