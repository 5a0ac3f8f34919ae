// Runs one piece of work on a thread of its own, with a given stack size and
// name, and waits for it. Plain POSIX threads: no toolkit involved.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "result.hpp"

namespace zendula {

struct ThreadSetup {
  std::string name;  // what tools such as `ps -L` and debuggers show; 15 bytes at most
  size_t stack_bytes;
};

// Runs `work` on a new thread described by `setup` and returns once it has
// finished. Errors carry the complete line for standard error.
Result<bool> run_on_thread(const ThreadSetup& setup, const std::function<void()>& work);

}  // namespace zendula
