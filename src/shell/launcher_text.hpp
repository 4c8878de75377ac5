#pragma once
// How a failed program run is described: its command line, word by word, and its wait status.

#include <string>
#include <string_view>
#include <vector>

namespace morvane::shell {

// `word` in double quotes, with quotes, backslashes, control characters and non-ASCII bytes
// escaped, so the text shows exactly which bytes were passed.
std::string quoted_word(std::string_view word);

// "Launcher <quoted words> failed with WaitStatus(<raw wait status>)".
std::string launcher_failure(const std::vector<std::string>& command, int wait_status);

}  // namespace morvane::shell
