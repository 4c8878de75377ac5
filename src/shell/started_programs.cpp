/*
 * Keeps a mutex-guarded map from process id to program. end_all swaps the map out under the lock,
 * then kills and reaps each process without holding it, so add and size are not blocked while
 * children die.
 */
#include "shell/started_programs.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <utility>

namespace morvane::shell {

void StartedPrograms::add(pid_t pid, std::string program) {
  std::lock_guard lock(mutex_);
  programs_.insert_or_assign(pid, std::move(program));
}

std::size_t StartedPrograms::size() const {
  std::lock_guard lock(mutex_);
  return programs_.size();
}

void StartedPrograms::end_all() {
  std::map<pid_t, std::string> taken;
  {
    std::lock_guard lock(mutex_);
    taken.swap(programs_);
  }
  for (const auto& [pid, program] : taken) {
    if (::kill(pid, SIGKILL) == 0) ::waitpid(pid, nullptr, 0);  // reap, so no zombie is left
  }
}

}  // namespace morvane::shell
