#pragma once
// Starting programs without a shell, their standard streams on the null device. Errors are
// the texts of input/output errors, as a page is told them.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::shell {

// "<the system's description> (os error <number>)".
std::string os_error_text(int error_number);

// Starts command[0] (a path) in a session of its own, outside our process group, and returns
// once it has been exec'd. Its exit is never waited for.
std::expected<void, std::string> start_detached(const std::vector<std::string>& command);

// Runs command[0], looked up in `search_path` (colon-separated; empty: $PATH) unless it holds
// a "/", and waits for it. A non-zero wait status fails with the launcher text.
std::expected<void, std::string> run_to_exit(const std::vector<std::string>& command, std::string_view search_path);

}  // namespace morvane::shell
