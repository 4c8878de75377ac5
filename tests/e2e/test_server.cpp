/*
 * Serves canned HTTP/1.1 responses on the loopback interface from one background thread, one
 * connection at a time. start binds and launches the thread. serve polls the listener every 50 ms,
 * so stop can end the loop by clearing running_ and joining. Each connection is read to the end of
 * its headers and its Content-Length body, recorded, then answered and closed. The answer comes
 * from pages_ by exact path (query removed), else from the fallback handler, else a 404. pages_,
 * fallback_ and requests_ are shared with the test thread under mutex_.
 */
#include "test_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace morvane::e2e {

TestServer::TestServer(std::uint16_t port) : port_(port) { start(); }

TestServer::~TestServer() { stop(); }

void TestServer::start() {
  if (running_) return;
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port_);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0)
    throw std::runtime_error("test server cannot listen on port " + std::to_string(port_));
  // getsockname reads the port actually bound when 0 was asked. It is stored in port_, so a later
  // start() after stop() binds the same port and the service URL stays valid.
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The flag is set before the thread starts, so serve's loop does not end at once.
  running_ = true;
  thread_ = std::thread([this] { serve(); });
}

void TestServer::stop() {
  if (!running_) return;
  // serve notices the cleared flag within one 50 ms poll. The listener is closed only after the
  // join, so the thread never polls a closed descriptor.
  running_ = false;
  thread_.join();
  ::close(listener_);
  listener_ = -1;
}

void TestServer::page(const std::string& path, HttpResponse response) {
  std::lock_guard lock(mutex_);
  // A later call for the same path replaces the earlier response.
  pages_[path] = std::move(response);
}

void TestServer::handler(std::function<HttpResponse(const HttpRequest&)> fallback) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(fallback);
}

std::vector<HttpRequest> TestServer::requests() const {
  std::lock_guard lock(mutex_);
  // A copy is returned, so the caller can read it without holding the lock.
  return requests_;
}

void TestServer::serve() {
  while (running_) {
    pollfd waiting{listener_, POLLIN, 0};
    // Timeouts and poll errors both just loop back to check running_.
    if (::poll(&waiting, 1, 50) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    // Clients are answered inline, so a slow client delays every other connection.
    if (client >= 0) answer(client);
  }
}

void TestServer::answer(int client) {
  std::string raw;
  char buffer[8192];
  size_t header_end = std::string::npos;
  // A connection that closes before the blank line ends the headers is dropped, with no record and
  // no reply.
  while (header_end == std::string::npos) {
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) {
      ::close(client);
      return;
    }
    raw.append(buffer, static_cast<size_t>(got));
    header_end = raw.find("\r\n\r\n");
  }
  HttpRequest request;
  const auto first_line_end = raw.find("\r\n");
  const std::string first_line = raw.substr(0, first_line_end);
  const auto space = first_line.find(' ');
  request.method = first_line.substr(0, space);
  // The path is the text between the first and the last space. "GET /a?b=1 HTTP/1.1" gives
  // "/a?b=1".
  request.path = first_line.substr(space + 1, first_line.rfind(' ') - space - 1);
  size_t at = first_line_end + 2;
  while (at < header_end) {
    const auto line_end = raw.find("\r\n", at);
    const std::string line = raw.substr(at, line_end - at);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
      std::string name = line.substr(0, colon);
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Names are lower-cased and leading spaces are cut from values; a repeated header keeps only
      // its last value.
      request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
    }
    at = line_end + 2;
  }
  size_t length = 0;
  if (auto found = request.headers.find("content-length"); found != request.headers.end())
    length = std::stoul(found->second);
  // Bytes that arrived with the headers begin the body. Reading then continues until
  // Content-Length is met or the peer stops.
  request.body = raw.substr(header_end + 4);
  while (request.body.size() < length) {
    const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.body.append(buffer, static_cast<size_t>(got));
  }

  HttpResponse response{404, "text/plain", "not found", {}};
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // Only the page lookup ignores the query; the recorded request keeps it. The fallback runs
    // under mutex_, so it must not call page, handler or requests.
    const std::string path = request.path.substr(0, request.path.find('?'));
    if (auto found = pages_.find(path); found != pages_.end())
      response = found->second;
    else if (fallback_)
      response = fallback_(request);
  }
  // The reason phrase is always "Status". no-store keeps responses out of any cache, so every load
  // reaches the server and can be counted.
  std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " Status\r\nContent-Type: " +
                      response.content_type + "\r\nContent-Length: " + std::to_string(response.body.size()) +
                      "\r\nConnection: close\r\nCache-Control: no-store\r\n";
  for (const auto& [name, value] : response.headers) reply += name + ": " + value + "\r\n";
  reply += "\r\n" + response.body;
  for (size_t sent = 0; sent < reply.size();) {
    // MSG_NOSIGNAL makes a write to a client that hung up fail with an error instead of raising
    // SIGPIPE in the test process.
    const ssize_t wrote = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (wrote <= 0) break;
    sent += static_cast<size_t>(wrote);
  }
  ::close(client);
}

std::optional<std::uint16_t> built_service_port() {
  const std::string url = MORVANE_BUILT_SERVICE_URL;
  const std::string prefix = "http://127.0.0.1:";
  if (!url.starts_with(prefix) || !url.ends_with("/")) return std::nullopt;
  return static_cast<std::uint16_t>(std::stoi(url.substr(prefix.size())));
}

std::unique_ptr<TestServer> serve_on_fixed_port(std::uint16_t port) {
  // Binding is retried every 200 ms. After two minutes the last error is rethrown.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    try {
      return std::make_unique<TestServer>(port);
    } catch (const std::exception&) {
      if (std::chrono::steady_clock::now() > deadline) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
}

}  // namespace morvane::e2e
