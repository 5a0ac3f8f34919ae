// Follows the latency of one of the page's streams (what it plays, or what
// it records from the microphone) through PipeWire's own API. Under PipeWire the pulse server
// reports no latency for a stream, so the figure comes from the stream's node (the latency it asks
// for), the quantum the graph runs at, and the device it is linked to. PipeWire's loop is driven
// from the GLib main context of the creating thread; nothing waits on the server.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

#include "output_latency.hpp"

namespace zendula {

class PipeWireLatencyWatcher {
 public:
  // Null when no PipeWire server answers.
  static std::unique_ptr<PipeWireLatencyWatcher> connect(
      StreamDirection direction, std::function<std::vector<pid_t>()> processes,
      std::function<void(double)> report);
  ~PipeWireLatencyWatcher();
  PipeWireLatencyWatcher(const PipeWireLatencyWatcher&) = delete;
  PipeWireLatencyWatcher& operator=(const PipeWireLatencyWatcher&) = delete;

  struct State;

 private:
  explicit PipeWireLatencyWatcher(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zendula
