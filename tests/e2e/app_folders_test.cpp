// Where the app writes: a whole run of the real program with every user folder pointed at an
// empty tree finds files only in the app's own data and cache folders.
#include "app_driver.hpp"
#include "test_server.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace morvane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIdentifier = "com.veltrano.morvanechat";

pid_t start_with_environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const bool replaced = std::ranges::any_of(overrides, [&](const std::string& o) {
      return text.starts_with(o.substr(0, o.find('=') + 1));
    });
    if (!replaced) entries.push_back(text);
  }
  entries.insert(entries.end(), overrides.begin(), overrides.end());
  std::vector<char*> pointers;
  for (auto& entry : entries) pointers.push_back(entry.data());
  pointers.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(MORVANE_CHAT_EXECUTABLE), nullptr};
    execve(argv[0], argv, pointers.data());
    _exit(127);
  }
  return pid;
}

TEST(AppFolders, EverythingTheAppWritesIsInItsDataAndCacheFolders) {
  const auto port = built_service_port();
  if (!port) GTEST_SKIP() << "this build's service is " MORVANE_BUILT_SERVICE_URL;
  auto service = serve_on_fixed_port(*port);
  // Everything a session leaves: a cookie, stored data, a cache entry, and misspelt words typed
  // into a field the spell checker reads.
  service->page("/", {200, "text/html", R"(<!DOCTYPE html><textarea id=t spellcheck=true></textarea><script>
    document.cookie = 'session=1; max-age=86400';
    localStorage.setItem('kept', 'yes');
    indexedDB.open('store', 1);
    const field = document.getElementById('t');
    field.focus();
    document.execCommand('insertText', false, 'helo wrold thsi is mispelt ');
    setTimeout(() => fetch('/done'), 3000);
  </script>)", {{"Cache-Control", "max-age=3600"}}});

  char pattern[] = "/tmp/morvane-folders-XXXXXX";
  const fs::path tree = mkdtemp(pattern);
  const std::vector<std::string> folders = {"HOME=" + (tree / "home").string(),
                                            "XDG_DATA_HOME=" + (tree / "data").string(),
                                            "XDG_CACHE_HOME=" + (tree / "cache").string(),
                                            "XDG_CONFIG_HOME=" + (tree / "config").string(),
                                            "XDG_STATE_HOME=" + (tree / "state").string()};
  const pid_t app = start_with_environment(folders);
  ASSERT_GT(app, 0);
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  const auto done = [&] {
    for (const auto& request : service->requests())
      if (request.path == "/done") return true;
    return false;
  };
  while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(done()) << "the page never finished";
  std::this_thread::sleep_for(500ms);
  kill(app, SIGTERM);
  int status = 0;
  waitpid(app, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // What every program on the desktop writes for itself: the recent-files list and shared caches
  // of fonts and graphics drivers.
  const std::vector<fs::path> allowed = {tree / "data" / kIdentifier, tree / "cache" / kIdentifier,
                                         tree / "data" / "recently-used.xbel", tree / "cache" / "fontconfig", tree / "cache" / "dconf",
                                         tree / "cache" / "mesa_shader_cache"};
  std::vector<std::string> strays;
  bool found_app_files = false;
  for (auto it = fs::recursive_directory_iterator(tree); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory()) continue;
    const fs::path file = it->path();
    const auto inside = [&](const fs::path& folder) {
      const auto relative = file.lexically_relative(folder);
      return !relative.empty() && *relative.begin() != "..";
    };
    if (inside(tree / "data" / kIdentifier)) found_app_files = true;
    if (std::ranges::none_of(allowed, inside) && file != tree / "data" / "recently-used.xbel")
      strays.push_back(file.lexically_relative(tree).string());
  }
  EXPECT_TRUE(found_app_files) << "the run kept nothing, so it proves nothing";
  // The spell checker ran (its personal word lists exist) and keeps them with the app.
  EXPECT_TRUE(fs::exists(tree / "data" / kIdentifier / "config" / "enchant"));
  EXPECT_EQ(strays, std::vector<std::string>{});
  fs::remove_all(tree);
}

}  // namespace
}  // namespace morvane::e2e
