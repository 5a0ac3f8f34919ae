// Follows the latency of one of the page's streams, what it plays or what
// it records from the microphone, through the PulseAudio client API (also
// served by PipeWire's pulse server). Runs on the GLib main context of the
// thread that creates it and never waits on the server: connecting,
// listing streams and every answer are callbacks.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

#include "output_latency.hpp"

namespace zendula {

class PulseLatencyWatcher {
 public:
  // `processes` names the processes whose streams count as the page's;
  // `report` gets each new figure in seconds (0 when there is no server).
  PulseLatencyWatcher(StreamDirection direction, std::function<std::vector<pid_t>()> processes,
                      std::function<void(double)> report);
  ~PulseLatencyWatcher();
  PulseLatencyWatcher(const PulseLatencyWatcher&) = delete;
  PulseLatencyWatcher& operator=(const PulseLatencyWatcher&) = delete;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zendula
