#pragma once
// Unrecoverable errors: one report on standard error naming the thread and the source location.

#include <source_location>
#include <string_view>

namespace morvane::app {

inline constexpr int kFatalExitStatus = 101;

// Writes "thread '<name>' failed at <file>:<line>:<column>:\n<message>" to standard error.
void report_fatal(std::string_view message, std::source_location where = std::source_location::current());

}  // namespace morvane::app
