// GTK and the web engine live on the process's main thread: their objects
// may be used, and released, there only.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zendula {

// The main thread is the one whose thread id is the process id.
inline bool on_main_thread() { return gettid() == getpid(); }

// Debug builds stop at a call from any other thread, saying what it was.
inline void expect_main_thread([[maybe_unused]] const char* what) {
#ifndef NDEBUG
  if (on_main_thread()) return;
  std::fprintf(stderr, "off the main thread: %s\n", what);
  std::abort();
#endif
}

}  // namespace zendula
