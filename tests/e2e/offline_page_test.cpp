// The offline page while the service stays away: it names the time of its next try and keeps still
// until then, and a notice that the network is back brings the service at once. A service that
// takes connections and never answers leaves the fallback spinner turning only until the offline
// page takes over.
#include "app_driver.hpp"
#include "test_server.hpp"
#include "webview/load_deadline.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <optional>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace morvane::e2e {
namespace {

// Seconds from now until the try the status line names, or null while it names none.
constexpr const char* kSecondsToNamedTry = R"(
  const status = document.getElementById('retry-status');
  if (!status) return null;
  const named = /^将于 (\d\d):(\d\d):(\d\d) 自动重试$/.exec(status.textContent);
  if (!named) return null;
  const at = new Date();
  at.setHours(+named[1], +named[2], +named[3], 0);
  let seconds = (at - Date.now()) / 1000;
  if (seconds < -43200) seconds += 86400;  // named just past midnight
  return Math.ceil(seconds);)";

// Waits until the page names a try at least `seconds` away; returns the seconds it names, or -1.
int wait_for_pause_of(AppDriver& app, int seconds) {
  int named = -1;
  app.wait_until(
      [&] {
        const std::string answer = app.js(kSecondsToNamedTry);
        named = answer == "null" || answer.starts_with("error") || answer == "timeout" ? -1 : std::stoi(answer);
        if (named < seconds) app.spin(std::chrono::milliseconds(100));
        return named >= seconds;
      },
      60s);
  return named;
}

const HttpResponse kServicePage{200, "text/html; charset=utf-8", "<!DOCTYPE html><p id=p>service is up"};
constexpr const char* kServiceShown = "const p = document.getElementById('p'); return p ? p.textContent : null;";

TEST(OfflinePage, NamesTheTimeOfTheNextTryAndKeepsStillUntilThen) {
  TestServer service;
  service.page("/", kServicePage);
  service.stop();
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    // The first pause is 2 s, the second 4 s: wait for the second to be named.
    const int named = wait_for_pause_of(app, 3);
    ASSERT_GE(named, 3) << app.js("return document.body.innerText;");
    EXPECT_LE(named, 5);
    const std::string shown = app.js("return document.getElementById('retry-status').textContent;");
    for (int sample = 0; sample < 8; ++sample) {
      app.spin(200ms);
      EXPECT_EQ(app.js("return document.getElementById('retry-status').textContent;"), shown)
          << "the status line changed before the try it names";
    }
    // Tries go on by schedule: the service is shown once it answers.
    service.start();
    EXPECT_EQ(app.wait_js(kServiceShown, "\"service is up\"", 45s), "\"service is up\"");
  });
  EXPECT_EQ(status, 0);
}

TEST(OfflinePage, TheNetworkComingBackBringsTheServiceBeforeTheNamedTry) {
  TestServer service;
  service.page("/", kServicePage);
  service.stop();
  const int status = run_app({.service_url = service.url()}, [&](AppDriver& app) {
    // Pauses grow 2, 4, 8 s: wait until the next try is far enough away to tell the two apart.
    const int named = wait_for_pause_of(app, 6);
    ASSERT_GE(named, 6);
    const auto named_try = std::chrono::steady_clock::now() + std::chrono::seconds(named);
    service.start();
    app.js("window.dispatchEvent(new Event('online')); return true;");
    EXPECT_EQ(app.wait_js(kServiceShown, "\"service is up\"", 30s), "\"service is up\"");
    EXPECT_LT(std::chrono::steady_clock::now(), named_try) << "the service came only with the scheduled try";
  });
  EXPECT_EQ(status, 0);
}

// A service that takes every connection and never says a word: it listens and never accepts.
class SilentService {
 public:
  // Several test processes may run at once, so a taken port is waited for rather than assumed free.
  explicit SilentService(std::uint16_t port) {
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    for (;;) {
      socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(port);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(socket_, 64) == 0)
        return;
      ::close(socket_);
      if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("port stays taken");
      std::this_thread::sleep_for(200ms);
    }
  }
  ~SilentService() { ::close(socket_); }

 private:
  int socket_ = -1;
};

constexpr const char* kPlayingAnimations =
    "return document.getAnimations().filter((a) => a.playState === 'running').length;";

TEST(FallbackPage, SpinsWhileTheServiceIsAwaitedAndGivesWayToTheOfflinePage) {
  const auto port = built_service_port();
  if (!port) GTEST_SKIP() << "the fallback page of this build forwards to " MORVANE_BUILT_SERVICE_URL;
  SilentService service(*port);
  const std::string url = MORVANE_BUILT_SERVICE_URL;
  const int status = run_app({.service_url = url}, [&](AppDriver& app) {
    ASSERT_TRUE(app.load("bridge://localhost/"));
    EXPECT_EQ(app.js("return document.querySelector('.text').textContent;"), "\"Morvane · 正在连接…\"");
    EXPECT_EQ(app.js(kPlayingAnimations), "1") << "the spinner stands still while the service is awaited";

    const auto asked = std::chrono::steady_clock::now();
    const std::string offline = "const t = document.querySelector('.title'); return t ? t.textContent : null;";
    EXPECT_EQ(app.wait_js(offline, "\"Morvane · 无法连接\"", webview::kLoadAnswerDeadline + 30s),
              "\"Morvane · 无法连接\"");
    EXPECT_GE(std::chrono::steady_clock::now() - asked, webview::kLoadAnswerDeadline - 2s);
    EXPECT_EQ(app.js(kPlayingAnimations), "0") << "something still moves on the offline page";
    EXPECT_EQ(app.js("return location.href;"), "\"" + url + "\"");
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace morvane::e2e
