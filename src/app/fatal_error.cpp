/*
 * Formats one fatal-error report, built whole as a single string and written with one fwrite call,
 * naming the calling thread and the caller's source location.
 */
#include "app/fatal_error.hpp"

#include <pthread.h>

#include <cstdio>
#include <string>

namespace morvane::app {

void report_fatal(std::string_view message, std::source_location where) {
  char name[64] = "unnamed";
  // 64 bytes is more than the 16-byte limit Linux puts on thread names, so a worker's name such as
  // "worker-3" fits whole.
  pthread_getname_np(pthread_self(), name, sizeof name);
  const std::string report = "thread '" + std::string(name) + "' failed at " + where.file_name() + ":" +
                             std::to_string(where.line()) + ":" + std::to_string(where.column()) + ":\n" +
                             std::string(message) + "\n";
  std::fwrite(report.data(), 1, report.size(), stderr);
  // Flushes so the report is out even if the process ends right after.
  std::fflush(stderr);
}

}  // namespace morvane::app
