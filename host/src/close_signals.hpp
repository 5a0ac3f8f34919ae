// SIGTERM, SIGINT and SIGHUP: the desktop logging out, Ctrl+C in a
// terminal, a terminal closed. Each asks the program to close.
#pragma once

#include <csignal>

namespace zendula {

inline constexpr int kCloseSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Gives the three signals to one thread of its own, and blocks them in the
// calling thread and so in every thread started from it later, and in every
// process those start: the web engine's. Logging out signals every process
// of the session, and Ctrl+C every process of the terminal's group; the
// engine's processes, told to die at once, would lose the page's last
// writes. With the signals blocked there, only this program takes them (its
// handlers run on that thread and wake the main loop), and it ends its
// engine in order.
//
// Call first thing, while the process has one thread. If the thread cannot
// be started, the signals stay with the calling thread as before.
void take_close_signals_on_own_thread();

}  // namespace zendula
