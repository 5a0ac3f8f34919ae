// Runs the host's latency watch on its own: `latency_probe [--capture]
// PID...` follows the playback streams (or with --capture the recording
// streams) of the given processes and prints every figure the page would
// get, one a line in microseconds, until it is ended.
#include <glib-unix.h>
#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "output_latency_watch.hpp"

int main(int argc, char** argv) {
  auto direction = zendula::StreamDirection::Playback;
  std::vector<pid_t> pids;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--capture") == 0) {
      direction = zendula::StreamDirection::Capture;
    } else {
      pids.push_back(static_cast<pid_t>(std::atoi(argv[i])));
    }
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_unix_signal_add(
      SIGTERM,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  {
    zendula::OutputLatencyWatch watcher(
        direction, [&] { return pids; },
        [](double seconds) {
          std::printf("%lld\n", std::llround(seconds * 1e6));
          std::fflush(stdout);
        });
    g_main_loop_run(loop);
  }
  g_main_loop_unref(loop);
  return 0;
}
