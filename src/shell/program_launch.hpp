#pragma once
// Starting programs without a shell. A started program gets exactly the words it was given as
// its arguments, the app's environment, its standard streams on the null device and no other
// descriptor of the app. Errors are the texts of input/output errors, as a page is told them.

#include <sys/types.h>

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::shell {

// "<the system's description> (os error <number>)".
std::string os_error_text(int error_number);

struct LaunchOptions {
  // Colon-separated folders searched for a command[0] without a "/"; empty: $PATH. Only absolute
  // folders count, so a program never comes from the working directory.
  std::string_view search_path;
  // A session and process group of its own: outside ours and without our terminal.
  bool own_session = false;
};

// Starts command[0] and returns its process id once its program has been loaded; the caller
// reaps it. A start that fails, the load included, gives the system's error text.
std::expected<pid_t, std::string> launch(const std::vector<std::string>& command, const LaunchOptions& options);

// Where command[0] would be found, or the errno of the failed search.
std::expected<std::string, int> find_program(const std::string& name, std::string_view search_path);

}  // namespace morvane::shell
