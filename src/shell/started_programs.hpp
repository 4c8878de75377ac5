#pragma once
// Programs the shell plug-in has started and still answers for, by process id.

#include <sys/types.h>

#include <map>
#include <mutex>
#include <string>

namespace morvane::shell {

class StartedPrograms {
 public:
  void add(pid_t pid, std::string program);
  std::size_t size() const;
  // Empties the table, then ends every program that was in it; failures are ignored.
  void end_all();

 private:
  mutable std::mutex mutex_;
  std::map<pid_t, std::string> programs_;
};

}  // namespace morvane::shell
