#pragma once
// Sends one standard stream of this process, and of every web process started meanwhile (they
// inherit it), into a file, so a test can read what the app and the engine wrote there.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace morvane::e2e {

class StreamCapture {
 public:
  // `fd` is 1 or 2.
  explicit StreamCapture(int fd) : fd_(fd) {
    char pattern[] = "/tmp/morvane-stream-XXXXXX";
    const int file = mkstemp(pattern);
    path_ = pattern;
    std::fflush(nullptr);
    saved_ = dup(fd_);
    fcntl(file, F_SETFL, O_APPEND);
    dup2(file, fd_);
    close(file);
  }
  ~StreamCapture() {
    restore();
    unlink(path_.c_str());
  }
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  std::string text() const {
    std::fflush(nullptr);
    std::ifstream file(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  // Puts the stream back and repeats what was captured on it, so nothing (test failures among it)
  // goes missing from the log.
  void restore() {
    if (saved_ < 0) return;
    const std::string captured = text();
    dup2(saved_, fd_);
    close(saved_);
    saved_ = -1;
    if (!captured.empty()) (void)!write(fd_, captured.data(), captured.size());
  }

 private:
  int fd_;
  int saved_ = -1;
  std::string path_;
};

}  // namespace morvane::e2e
