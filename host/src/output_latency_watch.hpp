// The latency of the page's sound (or of its microphone, by the direction
// given), from whichever sound server runs:
// PipeWire through its own API when it runs, PulseAudio's client API in any
// case (PulseAudio itself, or PipeWire's pulse server).
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

#include "output_latency.hpp"
#include "output_latency_pipewire.hpp"
#include "output_latency_pulse.hpp"

namespace zendula {

class OutputLatencyWatch {
 public:
  OutputLatencyWatch(StreamDirection direction, std::function<std::vector<pid_t>()> processes,
                     std::function<void(double)> report);

 private:
  void update(LatencySources::Source source, double seconds);

  std::function<void(double)> report_;
  LatencySources sources_;
  std::unique_ptr<PipeWireLatencyWatcher> pipewire_;
  std::unique_ptr<PulseLatencyWatcher> pulse_;
};

}  // namespace zendula
