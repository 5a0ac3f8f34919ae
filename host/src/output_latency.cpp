/*
 * Rules and arithmetic only, with no call to a sound server. The free functions keep no state:
 * they pick the page's stream, turn byte counts, fractions and graph timing into microseconds, and
 * write the script for the page. LatencyFollower smooths one server's readings into a figure in
 * seconds, and LatencySources settles which server's figure goes out. Those two remember what they
 * last gave, so an empty result from them means that there is nothing new to send.
 */
#include "output_latency.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zendula {

std::optional<PlaybackStream> choose_stream(const std::vector<PlaybackStream>& streams,
                                            const std::vector<pid_t>& processes) {
  std::optional<PlaybackStream> best;
  for (const PlaybackStream& s : streams) {
    // A stream whose process is unknown can't be matched to the page, so it is passed over like a
    // stranger's.
    if (!s.pid || std::find(processes.begin(), processes.end(), *s.pid) == processes.end())
      continue;
    // Running counts before age: running 40 beats paused 52, while of two running streams 40 and
    // 52 the newer 52 wins.
    if (!best || (s.running && !best->running) || (s.running == best->running && s.id > best->id)) {
      best = s;
    }
  }
  return best;
}

std::int64_t pulse_stream_latency_usec(std::uint64_t buffer_usec, std::uint64_t sink_usec) {
  return static_cast<std::int64_t>(buffer_usec + sink_usec);
}

std::optional<std::int64_t> fraction_usec(std::string_view text) {
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::int64_t samples = 0;
  std::int64_t rate = 0;
  const char* begin = text.data();
  const char* middle = begin + slash;
  const char* end = begin + text.size();
  // Each number must fill its side of the slash exactly, so "1764/44100Hz" is refused.
  // "1764/44100" gives 1764 * 1000000 / 44100 = 40000.
  auto [p1, e1] = std::from_chars(begin, middle, samples);
  if (e1 != std::errc() || p1 != middle || samples < 0) return std::nullopt;
  auto [p2, e2] = std::from_chars(middle + 1, end, rate);
  if (e2 != std::errc() || p2 != end || rate <= 0) return std::nullopt;
  return samples * 1'000'000 / rate;
}

std::int64_t pipewire_stream_latency_usec(std::int64_t node_latency_usec, std::uint32_t quantum,
                                          std::uint32_t rate, std::int64_t device_usec) {
  // Half a cycle is quantum / 2 samples, hence 500000 and not a million: 1024 at 48000 gives 10666
  // microseconds. A rate of 0 adds nothing instead of dividing by zero.
  const std::int64_t half_cycle =
      rate == 0 ? 0
                : static_cast<std::int64_t>(quantum) * 500'000 / static_cast<std::int64_t>(rate);
  return std::max<std::int64_t>(0, node_latency_usec) + half_cycle +
         std::max<std::int64_t>(0, device_usec);
}

std::optional<std::int64_t> pulse_buffer_usec(std::uint64_t tlength_bytes,
                                              std::uint32_t frame_bytes, std::uint32_t rate) {
  if (frame_bytes == 0 || rate == 0) return std::nullopt;
  // Whole frames only: 17640 bytes in frames of 8 are 2205 frames, which at 44100 last 50000
  // microseconds.
  const auto frames = static_cast<std::int64_t>(tlength_bytes / frame_bytes);
  return frames * 1'000'000 / static_cast<std::int64_t>(rate);
}

std::uint32_t sample_bytes(std::string_view format) {
  // The byte order goes first, then the planar mark, so "F32LE" and "F32P" both end up as "F32".
  if (format.size() > 2 &&
      (format.substr(format.size() - 2) == "LE" || format.substr(format.size() - 2) == "BE")) {
    format.remove_suffix(2);
  }
  if (!format.empty() && format.back() == 'P') format.remove_suffix(1);  // planar
  if (format == "U8" || format == "S8") return 1;
  if (format == "S16" || format == "U16") return 2;
  if (format == "S24" || format == "U24") return 3;
  // S24_32 holds 24 bits in a 32-bit word, so it takes 4 bytes where packed S24 takes 3.
  if (format == "S32" || format == "U32" || format == "F32" || format == "S24_32" ||
      format == "U24_32") {
    return 4;
  }
  if (format == "F64") return 8;
  return 0;
}

std::uint32_t graph_quantum(const GraphSettings& settings,
                            const std::vector<std::int64_t>& requested_usec) {
  if (settings.force_quantum != 0) return settings.force_quantum;
  if (requested_usec.empty()) return settings.quantum;
  const std::int64_t least = *std::min_element(requested_usec.begin(), requested_usec.end());
  // Rounded: a request of 256/48000 reads back from microseconds as 255.98.
  std::int64_t samples = (least * settings.rate + 500'000) / 1'000'000;
  // The upper bound is raised to the lower one if the settings contradict each other, as
  // std::clamp is undefined when they cross.
  samples = std::clamp<std::int64_t>(samples, settings.min_quantum,
                                     std::max(settings.min_quantum, settings.max_quantum));
  // A request of 40000 microseconds at 48000 is 1920 samples and runs at 1024. This step is why
  // the rounding above matters: 255 would drop to 128, where 256 stays.
  std::uint32_t power = 1;
  while (static_cast<std::int64_t>(power) * 2 <= samples) power *= 2;
  return power;
}

std::vector<std::uint32_t> linked_nodes(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& links, std::uint32_t start) {
  std::vector<std::uint32_t> found{start};
  // The list is both the result and the queue of nodes still to visit. It grows inside the loop,
  // so it is walked by index; the check for known nodes ends the walk when links form a ring.
  for (std::size_t next = 0; next < found.size(); ++next) {
    const std::uint32_t node = found[next];
    for (const auto& [out, in] : links) {
      const std::optional<std::uint32_t> other = out == node  ? std::optional(in)
                                                 : in == node ? std::optional(out)
                                                              : std::nullopt;
      if (other && std::find(found.begin(), found.end(), *other) == found.end()) {
        found.push_back(*other);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The first reading of a stream goes straight to report(); later ones must move the median by
// kChangeUsec from the figure last reported, so a slow drift still gets through once it adds up.
std::optional<double> LatencyFollower::feed(const std::optional<PlaybackStream>& stream) {
  if (!stream) return std::nullopt;
  const bool fresh = stream_id_ != stream->id || device_ != stream->device;
  if (fresh) {
    readings_.clear();
    stream_id_ = stream->id;
    device_ = stream->device;
  }
  readings_.push_back(std::max<std::int64_t>(0, stream->latency_usec));
  if (readings_.size() > kWindow) readings_.pop_front();
  std::vector<std::int64_t> sorted(readings_.begin(), readings_.end());
  std::sort(sorted.begin(), sorted.end());
  // With an even count the lower middle is taken: after 20000 and 30000 the median is still 20000,
  // so one high reading changes nothing.
  const std::int64_t median = sorted[(sorted.size() - 1) / 2];
  if (!fresh && reported_usec_ && std::llabs(median - *reported_usec_) < kChangeUsec) {
    return std::nullopt;
  }
  return report(median);
}

std::optional<double> LatencyFollower::lost_server() {
  // Without a stream id the next stream counts as fresh, even if it has the same id and device as
  // before.
  stream_id_.reset();
  readings_.clear();
  if (reported_usec_ && *reported_usec_ == 0) return std::nullopt;
  return report(0);
}

std::optional<double> LatencyFollower::report(std::int64_t usec) {
  // An unset figure equals no number, so a first figure of 0 is still sent.
  if (reported_usec_ == usec) return std::nullopt;
  reported_usec_ = usec;
  return static_cast<double>(usec) / 1e6;
}

std::optional<double> LatencySources::update(Source source, double seconds) {
  (source == Source::PipeWire ? pipewire_ : pulse_) = seconds;
  // Having a PipeWire figure decides, not its size. After 0.05 from PulseAudio and 0.03 from
  // PipeWire, a later 0.06 from PulseAudio is stored but not sent.
  const double figure = pipewire_ ? *pipewire_ : pulse_.value_or(0);
  if (sent_ == figure) return std::nullopt;
  sent_ = figure;
  return figure;
}

std::vector<pid_t> descendants(const std::map<pid_t, pid_t>& parents, pid_t root) {
  std::vector<pid_t> found;
  std::vector<pid_t> frontier{root};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    for (const auto& [pid, ppid] : parents) {
      // Leaving out the root and processes already found lets the walk end even if the parent map
      // contains a cycle.
      if (ppid == parent && pid != root &&
          std::find(found.begin(), found.end(), pid) == found.end()) {
        found.push_back(pid);
        frontier.push_back(pid);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string latency_report_script(double seconds, StreamDirection direction) {
  // NaN and infinity would be printed as words that are not JavaScript numbers. The script sets
  // the value before it fires the event, so a listener already reads the new one.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  const bool capture = direction == StreamDirection::Capture;
  char text[160];
  std::snprintf(text, sizeof text,
                "window.zendula%sLatency=%.6f;"
                "window.dispatchEvent(new Event('zendula-%s-latency'));",
                capture ? "Input" : "Output", seconds, capture ? "input" : "output");
  return text;
}

}  // namespace zendula
