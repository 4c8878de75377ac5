#pragma once
// A stand-in for the desktop's opener that records every start, for tests of what reaches it.

#include "shell/platform_opener.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace morvane::e2e {

// Stands in for the system opener: appends one line per start, each argument in brackets. An
// address containing "slow" makes it wait for a release file (or the end of the test) before it
// records and exits.
class StubOpener {
 public:
  StubOpener() {
    char pattern[] = "/tmp/morvane-opener-XXXXXX";
    dir_ = mkdtemp(pattern);
    const std::string script = "#!/bin/sh\n"
                               "dir='" + dir_ + "'\n"
                               "case \"$1\" in *slow*) while [ -d \"$dir\" ] && [ ! -e \"$dir/release\" ]; do sleep 0.05; done ;; esac\n"
                               "line=''\n"
                               "for word in \"$@\"; do line=\"$line[$word]\"; done\n"
                               "printf '%s\\n' \"$line\" >> \"$dir/calls\"\n";
    std::ofstream(dir_ + "/opener") << script;
    chmod((dir_ + "/opener").c_str(), 0755);
  }
  ~StubOpener() { std::filesystem::remove_all(dir_); }

  shell::PlatformOpener opener() const { return {.opener = dir_ + "/opener", .program_path = dir_}; }

  std::vector<std::string> calls() const {
    std::ifstream file(dir_ + "/calls");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }

  void release() const { std::ofstream(dir_ + "/release") << "go\n"; }

 private:
  std::string dir_;
};

}  // namespace morvane::e2e
