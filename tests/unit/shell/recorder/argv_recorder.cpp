// Stands in for an opener or a browser in the launcher's tests. It writes down how it was
// started, in the folder named by MORVANE_RECORDER_DIR:
//   run-<pid>.info  one line per open descriptor ("fd <n> <target>"), then "sid <session id>"
//                   "exe <path the system was asked to run>" and "mark <MORVANE_RECORDER_MARK>"
//   run-<pid>.argv  its arguments, each followed by a NUL (written last: its presence means done)
// An argument containing "hold-until-released" makes it wait for a file named "release" in that folder; one
// containing "exit-3" makes it exit with status 3.
#include <dirent.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Read before anything of ours is opened, so the list is what the program was started with.
std::vector<std::string> open_descriptors() {
  std::vector<std::string> lines;
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return {"fd-list-unreadable"};
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == dirfd(folder)) continue;
    char target[4096] = {};
    const std::string link = std::string("/proc/self/fd/") + entry->d_name;
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    lines.push_back(std::string("fd ") + entry->d_name + " " + (length > 0 ? std::string(target, length) : "?"));
  }
  closedir(folder);
  return lines;
}

bool write_file(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  return std::fclose(file) == 0 && written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> descriptors = open_descriptors();
  const char* folder = std::getenv("MORVANE_RECORDER_DIR");
  if (!folder) return 90;
  const char* mark = std::getenv("MORVANE_RECORDER_MARK");

  std::string info;
  for (const auto& line : descriptors) info += line + "\n";
  const auto* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  info += std::string("exe ") + (executed ? executed : "?") + "\n";
  info += "sid " + std::to_string(getsid(0)) + "\n";
  info += std::string("mark ") + (mark ? mark : "(unset)") + "\n";
  std::string arguments;
  bool hold = false;
  bool fail = false;
  for (int i = 0; i < argc; ++i) {
    arguments.append(argv[i]);
    arguments.push_back('\0');
    hold = hold || std::strstr(argv[i], "hold-until-released");
    fail = fail || std::strstr(argv[i], "exit-3");
  }
  const std::string base = std::string(folder) + "/run-" + std::to_string(getpid());
  if (!write_file(base + ".info", info) || !write_file(base + ".argv", arguments)) return 91;

  // Gives up after a minute, so a test that never releases it cannot leave it behind for long.
  const std::string release = std::string(folder) + "/release";
  for (int waited = 0; hold && access(release.c_str(), F_OK) != 0 && waited < 6000; ++waited) usleep(10'000);
  return fail ? 3 : 0;
}
