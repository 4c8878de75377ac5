#include "shell/launcher_text.hpp"

#include <gtest/gtest.h>

namespace morvane::shell {
namespace {

TEST(QuotedWord, EscapesWhatCouldHideBytes) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"plain", R"("plain")"},
      {"", R"("")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"C:\\dir", R"("C:\\dir")"},
      {"a\nb\tc\rd", R"("a\nb\tc\rd")"},
      {std::string("nul\0x", 5), R"("nul\0x")"},
      {"\x1b[31m\x7f", R"("\x1b[31m\x7f")"},
      {"caf\xc3\xa9", R"("caf\xc3\xa9")"},
      {"\xff", R"("\xff")"},
  };
  for (const auto& [word, quoted] : cases) EXPECT_EQ(quoted_word(word), quoted) << quoted;
}

TEST(LauncherFailure, WordsThenRawWaitStatus) {
  EXPECT_EQ(launcher_failure({"xdg-open", "https://a.b/\"q\""}, 256),
            R"(Launcher "xdg-open" "https://a.b/\"q\"" failed with WaitStatus(256))");
}

}  // namespace
}  // namespace morvane::shell
