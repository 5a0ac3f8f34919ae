// How long the page's sound waits in the sound server before it is heard,
// and how long what the microphone hears waits before the page gets it.
// The page's audio clock counts samples as they enter its audio graph; the
// picture must be drawn that much later to meet the sound. These are the
// rules for finding the page's playback stream among the server's streams,
// turning what the server says of it into one figure, and deciding when
// that figure has changed enough to tell the page. The sound servers'
// client libraries stay in the adapters.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zendula {

// Which of the page's streams is followed: the one it plays (its output
// latency) or the one it records from the microphone (its input latency).
enum class StreamDirection { Playback, Capture };

// One stream as a sound server lists it; for a capture stream, `device`
// is the source it records from.
struct PlaybackStream {
  std::uint32_t id = 0;
  std::optional<pid_t> pid;  // the process that opened it, when the server knows
  bool running = true;       // playing, not corked or suspended
  std::uint32_t device = 0;  // the sink (or driver node) it plays to
  std::int64_t latency_usec = 0;
};

// The page's stream: one opened by one of `processes` (the web engine's
// processes). A running stream is preferred to a paused one, and of equals
// the newest (highest id), as the engine reopens its stream on a restart.
std::optional<PlaybackStream> choose_stream(const std::vector<PlaybackStream>& streams,
                                            const std::vector<pid_t>& processes);

// PulseAudio: the sink input's buffer (what it holds that the sink has not
// yet played) plus the sink's own device latency.
std::int64_t pulse_stream_latency_usec(std::uint64_t buffer_usec, std::uint64_t sink_usec);

// A PipeWire latency written as "samples/rate" ("1764/44100"), in
// microseconds; nullopt when it does not read as one.
std::optional<std::int64_t> fraction_usec(std::string_view text);

// PipeWire: what the stream has queued (its node latency, or a pulse
// client's buffer), half a cycle of the graph (the quantum that the driver
// runs at) and the device's own latency. The graph takes the stream's
// samples a whole cycle at a time, at its start, so a sample waits on
// average half a cycle more than its place in the queue says. Measured end
// to end in the app against a null sink, a whole cycle drew the picture
// 9 to 12 ms late at the default quantum of 1024/48000; half a cycle, at
// most about 2 ms off.
std::int64_t pipewire_stream_latency_usec(std::int64_t node_latency_usec, std::uint32_t quantum,
                                          std::uint32_t rate, std::int64_t device_usec);

// PipeWire's pulse server holds what a PulseAudio client writes in a buffer
// of its own, kept filled to the stream's target length (`tlength`, in
// bytes): that, not the node's latency, is what the stream waits before
// the graph. In microseconds; nullopt without a frame size or rate.
std::optional<std::int64_t> pulse_buffer_usec(std::uint64_t tlength_bytes,
                                              std::uint32_t frame_bytes, std::uint32_t rate);

// Bytes of one sample of a raw audio format, by its name as PipeWire spells
// it in "audio.format" ("F32LE", "S16LE", ...); 0 when unknown.
std::uint32_t sample_bytes(std::string_view format);

// What PipeWire's "settings" metadata says of the graph's timing.
struct GraphSettings {
  std::uint32_t rate = 48000;
  std::uint32_t quantum = 1024;  // when no node asks for a latency
  std::uint32_t min_quantum = 32;
  std::uint32_t max_quantum = 2048;
  std::uint32_t force_quantum = 0;  // 0: not forced
};

// The quantum a PipeWire graph runs at: the smallest latency that one of
// its running nodes asks for, in samples at the graph's rate, within the
// allowed range and rounded down to a power of two (as PipeWire does by
// default); the default quantum when none asks; a forced one above all.
std::uint32_t graph_quantum(const GraphSettings& settings,
                            const std::vector<std::int64_t>& requested_usec);

// The nodes that run in one graph with `start`: those joined to it by
// links, either way, and through each other. Each device drives a graph of
// its own, so only these nodes' requests set the quantum `start` runs at.
// Links are given as (output node, input node).
std::vector<std::uint32_t> linked_nodes(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& links, std::uint32_t start);

// The figure reported to the page. A server's reading of a buffer swings
// by a fragment from one look to the next, so the figure is the median of
// the last few readings of the same stream on the same device; a new
// stream or a move to another device starts afresh and is reported at
// once. A lost stream (the engine closed it while idle) keeps the last
// figure: its next stream will most likely wait as long.
class LatencyFollower {
 public:
  static constexpr std::size_t kWindow = 5;
  static constexpr std::int64_t kChangeUsec = 1000;

  // Returns the figure in seconds when it should be (re)sent to the page.
  std::optional<double> feed(const std::optional<PlaybackStream>& stream);

  // No server, or it went away: the figure is 0 again.
  std::optional<double> lost_server();

 private:
  std::optional<double> report(std::int64_t usec);

  std::optional<std::uint32_t> stream_id_;
  std::uint32_t device_ = 0;
  std::deque<std::int64_t> readings_;
  std::optional<std::int64_t> reported_usec_;
};

// Both servers may be asked at once: PipeWire (whose pulse server answers
// the PulseAudio client too, but with no latency) and PulseAudio. PipeWire's
// figure counts once it has found the stream; until then, PulseAudio's.
class LatencySources {
 public:
  enum class Source { PulseAudio, PipeWire };

  // Returns the figure to send when it differs from the one sent last.
  std::optional<double> update(Source source, double seconds);

 private:
  std::optional<double> pulse_;
  std::optional<double> pipewire_;
  std::optional<double> sent_;
};

// Every process below `root` in the tree given by each process's parent.
std::vector<pid_t> descendants(const std::map<pid_t, pid_t>& parents, pid_t root);

// The script that hands the figure to the page: `zendulaOutputLatency`
// with its event for playback, `zendulaInputLatency` for capture.
std::string latency_report_script(double seconds,
                                  StreamDirection direction = StreamDirection::Playback);

}  // namespace zendula
