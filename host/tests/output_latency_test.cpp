/*
 * Follows a latency figure from the sound server's stream list to the script run in the page. A
 * stream is chosen by process, its latency is worked out in microseconds, LatencyFollower smooths
 * the readings and turns them into seconds, and LatencySources decides between PulseAudio and
 * PipeWire. From the follower on, std::nullopt means that there is nothing new to send, so the
 * tests depend on the order of their calls.
 */
#include "output_latency.hpp"

#include <gtest/gtest.h>

namespace zendula {
namespace {

// Builds a running stream on device 1 with 50 ms latency unless told otherwise, so each case
// spells out only what matters to it.
PlaybackStream stream(std::uint32_t id, std::optional<pid_t> pid, bool running = true,
                      std::uint32_t device = 1, std::int64_t usec = 50'000) {
  return PlaybackStream{id, pid, running, device, usec};
}

// An empty `chosen` expects that no stream is picked.
struct ChoiceCase {
  const char* name;
  std::vector<PlaybackStream> streams;
  std::vector<pid_t> processes;
  std::optional<std::uint32_t> chosen;
};

class StreamChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(StreamChoice, FindsThePagesStream) {
  const ChoiceCase& c = GetParam();
  const auto chosen = choose_stream(c.streams, c.processes);
  // Has to be an ASSERT: it stops the test before `*c.chosen` could be read from an empty
  // optional.
  ASSERT_EQ(chosen.has_value(), c.chosen.has_value());
  if (chosen) {
    EXPECT_EQ(chosen->id, *c.chosen);
  }
}

// Process comes first, then running before corked, then the highest id. So running stream 5 beats
// corked 9, and 8 wins among 5, 8 and 6. The labels serve as test names unchanged and must stay
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamChoice,
    testing::Values(
        ChoiceCase{"OtherProgramsOnly", {stream(3, 900), stream(4, std::nullopt)}, {1200}, {}},
        ChoiceCase{"NoStreams", {}, {1200}, {}},
        ChoiceCase{"OneOfTheEnginesProcesses", {stream(3, 900), stream(5, 1201)}, {1200, 1201}, 5},
        ChoiceCase{"RunningBeforeCorked", {stream(9, 1200, false), stream(5, 1200)}, {1200}, 5},
        ChoiceCase{
            "NewestOfEquals", {stream(5, 1200), stream(8, 1200), stream(6, 1200)}, {1200}, 8},
        ChoiceCase{"CorkedWhenAlone", {stream(7, 1200, false)}, {1200}, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamLatency, PulseAddsTheBufferAndTheSinksLatency) {
  EXPECT_EQ(pulse_stream_latency_usec(53'061, 0), 53'061);
  EXPECT_EQ(pulse_stream_latency_usec(40'000, 12'500), 52'500);
}

TEST(StreamLatency, ReadsPipeWireFractions) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> usec;
  };
  // Fractions of a microsecond are cut off: 1024/48000 s is 21333.3 µs and gives 21333. The whole
  // text must be a fraction with a positive denominator, so trailing characters refuse it.
  for (const Case& c :
       {Case{"1764/44100", 40'000}, Case{"1024/48000", 21'333}, Case{"0/48000", 0},
        Case{"1024", std::nullopt}, Case{"1024/0", std::nullopt}, Case{"-5/48000", std::nullopt},
        Case{"a/48000", std::nullopt}, Case{"256/48000x", std::nullopt}, Case{"", std::nullopt}}) {
    EXPECT_EQ(fraction_usec(c.text), c.usec) << c.text;
  }
}

TEST(StreamLatency, PipeWireAddsTheNodesLatencyHalfACycleAndTheDevice) {
  // Half a cycle is 512/48000 s, or 10666 µs after truncation, and 40000 + 10666 = 50666.
  EXPECT_EQ(pipewire_stream_latency_usec(40'000, 1024, 48000, 0), 50'666);
  // Here half of 256 samples adds 2666 µs and the device 5000 µs.
  EXPECT_EQ(pipewire_stream_latency_usec(40'000, 256, 48000, 5'000), 47'666);
  // An unknown rate adds no cycle rather than dividing by zero.
  EXPECT_EQ(pipewire_stream_latency_usec(40'000, 1024, 0, 0), 40'000);
}

// Two channels of 4 bytes make 8 bytes a frame, so 21168 bytes are 2646 frames, which last 60 ms
// at 44.1 kHz.
TEST(StreamLatency, UnderPipeWiresPulseServerTheBufferIsTheTargetLength) {
  // The app's stream as PipeWire lists it: 2 channels of F32 at 44.1 kHz,
  // tlength 21168 bytes.
  EXPECT_EQ(pulse_buffer_usec(21168, 2 * sample_bytes("F32LE"), 44100), 60'000);
  // A frame size or a rate of zero yields no figure instead of a division by zero.
  EXPECT_EQ(pulse_buffer_usec(21168, 0, 44100), std::nullopt);
  EXPECT_EQ(pulse_buffer_usec(21168, 8, 0), std::nullopt);
  // An unknown format counts as 0 bytes, which in turn makes the frame size zero and leaves
  // pulse_buffer_usec without a figure. S24_32LE takes 4 bytes because its 24 bits sit in a 32-bit
  // word.
  for (auto [format, bytes] :
       std::initializer_list<std::pair<const char*, std::uint32_t>>{{"F32LE", 4},
                                                                    {"F32P", 4},
                                                                    {"S16LE", 2},
                                                                    {"S24_32LE", 4},
                                                                    {"S24BE", 3},
                                                                    {"U8", 1},
                                                                    {"F64LE", 8},
                                                                    {"ENCODED", 0},
                                                                    {"", 0}}) {
    EXPECT_EQ(sample_bytes(format), bytes) << format;
  }
}

TEST(StreamLatency, TheGraphRunsAtTheSmallestRequestRoundedDownToAPowerOfTwo) {
  GraphSettings graph;  // 48 kHz, default 1024, 32..2048
  struct Case {
    const char* name;
    std::vector<std::int64_t> requests;
    std::uint32_t quantum;
  };
  // 15011 µs is about 720 samples at 48 kHz, rounded down to 512. 5333 µs comes to 255.98 samples,
  // so the truncation must be made good before rounding down, or the result would be 128. The
  // limits apply last: 100 µs is under 5 samples and is raised to 32.
  for (const Case& c : {Case{"none asks: the default", {}, 1024},
                        // 1764/44100 is 1920 samples at 48 kHz.
                        Case{"one stream of 40 ms", {40'000}, 1024},
                        Case{"the smallest request wins", {40'000, 15'011}, 512},
                        // 256/48000, which is 5333 µs once truncated.
                        Case{"a request of a power of two stays", {5'333}, 256},
                        Case{"not below the least allowed", {100}, 32},
                        Case{"not above the most allowed", {500'000}, 2048}}) {
    EXPECT_EQ(graph_quantum(graph, c.requests), c.quantum) << c.name;
  }
  // A forced quantum overrides the requests; 40 ms alone would give 1024.
  graph.force_quantum = 256;
  EXPECT_EQ(graph_quantum(graph, {40'000}), 256u);
}

// Links are followed in both directions, so the result is the same from either end. The repeated
// link 10 to 1 adds no second entry, and the ids come out sorted.
TEST(StreamLatency, OnlyTheNodesLinkedIntoTheStreamsGraphSetItsQuantum) {
  // Stream 10 plays to sink 1, whose monitor a recorder 11 captures; stream
  // 20 plays to sink 2, a graph of its own; 30 is linked to nothing.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> links{
      {10, 1}, {1, 11}, {20, 2}, {10, 1}};
  EXPECT_EQ(linked_nodes(links, 10), (std::vector<std::uint32_t>{1, 10, 11}));
  EXPECT_EQ(linked_nodes(links, 11), (std::vector<std::uint32_t>{1, 10, 11}));
  EXPECT_EQ(linked_nodes(links, 2), (std::vector<std::uint32_t>{2, 20}));
  EXPECT_EQ(linked_nodes(links, 30), (std::vector<std::uint32_t>{30}));
}

TEST(LatencyFollower, ReportsTheMedianOfTheLastReadingsOnceItMoves) {
  LatencyFollower follower;
  // The first reading of a stream is reported at once.
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 50'000)), 0.05);
  // A reading that swings by a fragment does not move the median far.
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 62'000)), std::nullopt);
  // The median of 50, 50.4 and 62 ms is 50.4, too close to the reported 50 to be sent.
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 50'400)), std::nullopt);
  // Once most readings agree on a new figure, it is reported.
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 62'000)), std::nullopt);
  // Sorted, the readings are now 50, 50.4, 62, 62 and 62 ms, so the middle one has become 62.
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 62'000)), 0.062);
  // A lost stream keeps the figure.
  EXPECT_EQ(follower.feed(std::nullopt), std::nullopt);
}

TEST(LatencyFollower, AMoveToAnotherDeviceIsReportedAtOnce) {
  LatencyFollower follower;
  // Several equal readings build up a history that would outvote a single new one if the device
  // change did not discard it.
  for (int i = 0; i < 5; ++i) follower.feed(stream(5, 1200, true, 1, 50'000));
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 2, 180'000)), 0.18);
  // Same figure on a new stream: nothing to send.
  EXPECT_EQ(follower.feed(stream(6, 1200, true, 2, 180'000)), std::nullopt);
}

// A real figure in between makes the next loss news again, so zero is sent a second time.
TEST(LatencyFollower, NoServerMeansZeroSentOnce) {
  LatencyFollower follower;
  EXPECT_EQ(follower.lost_server(), 0.0);
  EXPECT_EQ(follower.lost_server(), std::nullopt);
  EXPECT_EQ(follower.feed(stream(5, 1200, true, 1, 53'000)), 0.053);
  EXPECT_EQ(follower.lost_server(), 0.0);
}

TEST(LatencySources, PipeWiresFigureCountsOnceItHasFoundTheStream) {
  using Source = LatencySources::Source;
  LatencySources sources;
  EXPECT_EQ(sources.update(Source::PulseAudio, 0.0), 0.0);
  // PipeWire's pulse server says 0; PipeWire itself knows better.
  EXPECT_EQ(sources.update(Source::PipeWire, 0.0613), 0.0613);
  // Once PipeWire has given a figure, PulseAudio's is ignored; without this the page would flip
  // between 0 and 0.0613.
  EXPECT_EQ(sources.update(Source::PulseAudio, 0.0), std::nullopt);
  EXPECT_EQ(sources.update(Source::PipeWire, 0.0613), std::nullopt);
  EXPECT_EQ(sources.update(Source::PipeWire, 0.2), 0.2);
}

// With PipeWire silent, a fall to zero is passed on as well.
TEST(LatencySources, WithoutPipeWirePulseAudiosFigureIsSent) {
  LatencySources sources;
  EXPECT_EQ(sources.update(LatencySources::Source::PulseAudio, 0.053), 0.053);
  EXPECT_EQ(sources.update(LatencySources::Source::PulseAudio, 0.0), 0.0);
}

// The map leads from child to parent. Process 300 is found through 201, and the starting process
// is not part of its own result.
TEST(Processes, DescendantsOfTheHostAreTheWebEnginesProcesses) {
  const std::map<pid_t, pid_t> parents{{1, 0},     {100, 1}, {200, 100}, {201, 100},
                                       {300, 201}, {400, 1}, {401, 400}};
  EXPECT_EQ(descendants(parents, 100), (std::vector<pid_t>{200, 201, 300}));
  EXPECT_EQ(descendants(parents, 401), (std::vector<pid_t>{}));
}

// The figure is assigned before the event is dispatched, so a listener already reads the new
// value.
TEST(Report, TheScriptSetsTheFigureAndTellsThePage) {
  EXPECT_EQ(latency_report_script(0.0533),
            "window.zendulaOutputLatency=0.053300;"
            "window.dispatchEvent(new Event('zendula-output-latency'));");
  // A negative latency is reported as zero.
  EXPECT_NE(latency_report_script(-1).find("=0.000000;"), std::string::npos);
  EXPECT_EQ(latency_report_script(0.012, StreamDirection::Capture),
            "window.zendulaInputLatency=0.012000;"
            "window.dispatchEvent(new Event('zendula-input-latency'));");
}

}  // namespace
}  // namespace zendula
