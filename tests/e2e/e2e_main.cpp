// Each test process gets a home of its own, so the web engine's data and any download folder start
// empty and cannot touch the developer's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  char pattern[] = "/tmp/morvane-e2e-XXXXXX";
  const std::string home = mkdtemp(pattern);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DOWNLOAD_DIR", (home + "/Downloads").c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(home);
  return status;
}
