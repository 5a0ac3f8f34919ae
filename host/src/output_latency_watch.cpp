/*
 * Runs both watchers for the same stream and passes their figures through one `sources_`, which
 * decides whether a new figure is worth reporting.
 */
#include "output_latency_watch.hpp"

namespace zendula {

OutputLatencyWatch::OutputLatencyWatch(StreamDirection direction,
                                       std::function<std::vector<pid_t>()> processes,
                                       std::function<void(double)> report)
    : report_(std::move(report)) {
  using Source = LatencySources::Source;
  // Both callbacks may run before this constructor ends, so they rely on report_ and sources_
  // being declared, and so built, before the watchers.
  pipewire_ = PipeWireLatencyWatcher::connect(
      direction, processes, [this](double seconds) { update(Source::PipeWire, seconds); });
  pulse_ = std::make_unique<PulseLatencyWatcher>(
      direction, processes, [this](double seconds) { update(Source::PulseAudio, seconds); });
}

void OutputLatencyWatch::update(LatencySources::Source source, double seconds) {
  if (auto figure = sources_.update(source, seconds)) report_(*figure);
}

}  // namespace zendula
