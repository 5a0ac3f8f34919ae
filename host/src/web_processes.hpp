// The web engine runs the page and its storage in child processes that
// finish writing local storage only as they shut down. Exiting before they
// have would leave the last writes to chance, so the host waits for them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <vector>

namespace zendula {

// Every living process's parent, from /proc.
std::map<pid_t, pid_t> process_parents();

// Process ids of this process's living children (from /proc).
std::vector<pid_t> child_processes();

// Runs the default main context until no child process is left, or until
// `limit` has passed. Returns whether every child had ended.
bool wait_for_child_processes(std::chrono::milliseconds limit);

}  // namespace zendula
