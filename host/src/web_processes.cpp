/*
 * Lists processes by scanning /proc and waits for this process's children to end. each_process()
 * parses the entries, and both listings filter its results, leaving out zombies.
 * wait_for_child_processes() rescans until no child is left or the limit passes.
 */
#include "web_processes.hpp"

#include <dirent.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace zendula {

namespace {

// Calls `visit`(pid, state, parent) for every process in /proc.
template <typename Visit>
void each_process(Visit visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), &closedir);
  if (!proc) return;
  while (dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips names that are not whole numbers, such as "self".
    if (*end != '\0' || pid <= 0) continue;
    const std::string path = "/proc/" + std::string(entry->d_name) + "/stat";
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    // A process may end between the listing and this open, so a failure skips only that entry.
    if (!file) continue;
    char line[512];
    if (std::fgets(line, sizeof line, file.get()) == nullptr) continue;
    // "pid (comm) state ppid ...": the name may hold blanks, so parse from the last ')'.
    const char* close = std::strrchr(line, ')');
    if (close == nullptr) continue;
    char state = 0;
    int ppid = 0;
    // For "12 (a) b) S 1" the text after the last ')' is " S 1", giving state S and parent 1.
    if (std::sscanf(close + 1, " %c %d", &state, &ppid) != 2) continue;
    visit(static_cast<pid_t>(pid), state, static_cast<pid_t>(ppid));
  }
}

}  // namespace

std::map<pid_t, pid_t> process_parents() {
  std::map<pid_t, pid_t> parents;
  each_process([&](pid_t pid, char state, pid_t ppid) {
    if (state != 'Z') parents[pid] = ppid;
  });
  return parents;
}

std::vector<pid_t> child_processes() {
  std::vector<pid_t> children;
  const pid_t self = getpid();
  each_process([&](pid_t pid, char state, pid_t ppid) {
    if (ppid == self && state != 'Z') children.push_back(pid);
  });
  return children;
}

bool wait_for_child_processes(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Zombies do not count, so an exited child ends the wait even before it is reaped. The list is
  // checked before the deadline, so a limit of 0 still succeeds when no child is left.
  while (!child_processes().empty()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Keep dispatching: the engine's teardown and GLib's child watches run here.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(20 * 1000);
  }
  return true;
}

}  // namespace zendula
