#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that the end-to-end tests use as "the service".

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morvane::e2e {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// An HTML page, with any extra response headers.
inline HttpResponse html(std::string body, std::vector<std::pair<std::string, std::string>> headers = {}) {
  return {200, "text/html; charset=utf-8", std::move(body), std::move(headers)};
}

class TestServer {
 public:
  // Listens on 127.0.0.1:port (0 picks a free port).
  explicit TestServer(std::uint16_t port = 0);
  ~TestServer();

  std::uint16_t port() const { return port_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path = "/") const { return origin() + path; }

  void page(const std::string& path, HttpResponse response);
  void handler(std::function<HttpResponse(const HttpRequest&)> fallback);
  std::vector<HttpRequest> requests() const;

  void stop();   // closes the socket: connections are refused until start()
  void start();

 private:
  void serve();
  void answer(int client);

  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::thread thread_;
  std::atomic<bool> running_{false};
  mutable std::mutex mutex_;
  std::map<std::string, HttpResponse> pages_;
  std::function<HttpResponse(const HttpRequest&)> fallback_;
  std::vector<HttpRequest> requests_;
};

// The port of the service address this build was made with, when that address is on 127.0.0.1 (the
// shipped fallback page forwards there, so a test can stand in for the service).
std::optional<std::uint16_t> built_service_port();

// A server on a fixed port. Several test processes may run at once, so a port another one holds is
// waited for (up to two minutes) rather than assumed free.
std::unique_ptr<TestServer> serve_on_fixed_port(std::uint16_t port);

}  // namespace morvane::e2e
