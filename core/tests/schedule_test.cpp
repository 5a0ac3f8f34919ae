#include "schedule.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

namespace core {
namespace {

struct Beat {
  double time;
  double accent;
  // Compares both doubles exactly, so the expected lists must hold the very values the schedule
  // computes.
  bool operator==(const Beat&) const = default;
};

// Lets GoogleTest print beats readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Beat& b) {
  return out << "(" << b.time << ", " << b.accent << ")";
}

// What one beats_until call hands out.
std::vector<Beat> take(Schedule& s, double t) {
  // Each beat takes two doubles, time then accent, so the buffer is sized from the count before
  // hand_out fills it.
  const uint32_t count = s.due_before(t);
  std::vector<double> values(2 * count);
  s.hand_out(values.data(), count);
  std::vector<Beat> beats;
  for (uint32_t i = 0; i < count; ++i) beats.push_back({values[2 * i], values[2 * i + 1]});
  return beats;
}

// The bound is exclusive: at exactly 5.0 beat 0 is not yet due.
TEST(Schedule, BeatZeroIsDueOnlyAfterItsTimeAndOnlyOnce) {
  Schedule s(120, 5.0, 4);
  EXPECT_TRUE(take(s, 5.0).empty());
  EXPECT_EQ(take(s, 5.001), (std::vector<Beat>{{5.0, 1.0}}));
  EXPECT_TRUE(take(s, 5.001).empty());
}

TEST(Schedule, HandsOutBeatsInOrderWithTheBarAccents) {
  Schedule s(120, 10.0, 4);
  EXPECT_EQ(take(s, 12.0), (std::vector<Beat>{{10, 1}, {10.5, 0}, {11, 0}, {11.5, 0}}));
  // Beat 4 opens the second bar, as 4 % 4 is 0, so the accent follows the running index and not
  // the position within a call.
  EXPECT_EQ(take(s, 12.6), (std::vector<Beat>{{12, 1}, {12.5, 0}}));
}

TEST(Schedule, MeasureSetsWhichBeatsAreAccented) {
  struct Case {
    uint32_t measure;
    std::vector<double> accents;  // of beats 0..6
  };
  // A bound of 6.5 at 60 bpm yields beats 0 to 6. Measures 0 and 1 accent each of them, while the
  // largest measure accents only beat 0.
  const Case cases[] = {
      {0, {1, 1, 1, 1, 1, 1, 1}}, {1, {1, 1, 1, 1, 1, 1, 1}},           {3, {1, 0, 0, 1, 0, 0, 1}},
      {4, {1, 0, 0, 0, 1, 0, 0}}, {0xFFFFFFFFu, {1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Schedule s(60, 0.0, c.measure);
    std::vector<double> accents;
    for (const Beat& b : take(s, 6.5)) accents.push_back(b.accent);
    EXPECT_EQ(accents, c.accents) << "measure " << c.measure;
  }
}

TEST(Schedule, BeatDurationFollowsTheClampedTempo) {
  struct Case {
    double tempo, seconds;
  };
  const Case cases[] = {{75, 0.8}, {120, 0.5}, {0, 60}, {-3, 60}, {300, 0.2}, {1000, 0.2}};
  for (const Case& c : cases) {
    Schedule s(c.tempo, 1.0, 4);
    EXPECT_DOUBLE_EQ(s.beat_duration(), c.seconds) << c.tempo;
    // Beats 0 and 1 are due, and beat 2 falls on the bound itself and is left out.
    EXPECT_EQ(take(s, 1.0 + 2 * c.seconds).size(), 2u) << c.tempo;
  }
}

TEST(Schedule, ShiftMovesOnlyTheBeatsNotYetHandedOut) {
  Schedule s(120, 10.0, 4);
  ASSERT_EQ(take(s, 11.6).size(), 4u);  // beats 0..3
  s.shift(1.0);
  EXPECT_EQ(take(s, 13.1), (std::vector<Beat>{{13.0, 1}}));  // beat 4: 10 + 1 + 4 * 0.5

  Schedule back(120, 10.0, 4);
  ASSERT_EQ(take(back, 11.6).size(), 4u);
  back.shift(-5.0);
  // Beat 4 now falls at 7; beats 0..3 are not handed out again.
  EXPECT_EQ(take(back, 8.1), (std::vector<Beat>{{7.0, 1}, {7.5, 0}, {8.0, 0}}));
}

TEST(Schedule, LowerBoundThanBeforeReturnsNothingAndChangesNothing) {
  Schedule s(120, 0.0, 4);
  ASSERT_EQ(take(s, 2.1).size(), 5u);
  // The next beat is number 5 at 2.5, so a bound of 1.0 finds nothing due and must not move the
  // position back.
  EXPECT_TRUE(take(s, 1.0).empty());
  EXPECT_EQ(s.next_index(), 5u);
  EXPECT_EQ(take(s, 2.6), (std::vector<Beat>{{2.5, 0}}));
}

TEST(Schedule, AfterAStallEveryMissedBeatComesAtOnceInOrder) {
  Schedule s(300, 0.0, 4);
  ASSERT_EQ(take(s, 0.1).size(), 1u);
  const std::vector<Beat> beats = take(s, 3600.0);  // an hour later
  // 3600 s at 0.2 s a beat covers beats 0 to 17999, and beat 0 was already taken. The whole
  // backlog has to fit in one call.
  ASSERT_EQ(beats.size(), 17999u);
  for (size_t i = 0; i < beats.size(); ++i) {
    const uint64_t k = i + 1;
    ASSERT_EQ(beats[i].time, 0.2 * static_cast<double>(k)) << k;
    ASSERT_EQ(beats[i].accent, k % 4 == 0 ? 1.0 : 0.0) << k;
  }
}

TEST(Schedule, CountIsExactAtBoundsOnAndNextToABeat) {
  // Rounding in the estimate must never hand out a beat at or after the
  // bound, nor hold back one before it.
  for (double start : {0.0, 0.1, 1234.567, -77.3}) {
    for (double tempo : {1.0, 37.0, 120.0, 299.0, 300.0}) {
      for (uint64_t k : {1ull, 3ull, 1000ull, 123457ull}) {
        Schedule probe(tempo, start, 1);
        // The bounds are a beat's exact time and the nearest doubles on either side. For k = 3,
        // the time itself and the one below give 3 beats, and the one above gives 4.
        const double on_beat = probe.beat_time(k);
        for (double bound :
             {on_beat, nextafter(on_beat, -INFINITY), nextafter(on_beat, INFINITY)}) {
          Schedule s(tempo, start, 1);
          // Counts by stepping through beat_time one beat at a time, which gives a reference that
          // uses no division or estimate.
          uint64_t expected = 0;
          while (s.beat_time(expected) < bound) ++expected;
          EXPECT_EQ(s.due_before(bound), expected) << start << " " << tempo << " " << k;
        }
      }
    }
  }
}

TEST(Schedule, BeatTimesDoNotDriftAtTenMillionBeats) {
  Schedule s(300, 0.1, 4);
  const uint64_t target = 10'000'000;
  std::vector<double> values(2 * Schedule::kMaxBeatsPerCall);
  double last = 0;
  while (s.next_index() <= target) {
    // The extra 0.1 is half a beat, so the target is included and the beat after it is not. That
    // makes the final index target + 1.
    const uint32_t count = s.due_before(s.beat_time(target) + 0.1);
    // A count of 0 would leave next_index unchanged and the loop would not end.
    ASSERT_GT(count, 0u);
    ASSERT_LE(count, Schedule::kMaxBeatsPerCall);
    const uint64_t first = s.next_index();
    s.hand_out(values.data(), count);
    // The target is picked out of the batch that contains it; its time sits at twice its offset
    // from the first beat.
    if (first <= target && target < first + count) last = values[2 * (target - first)];
  }
  // Exact equality shows the time comes from one multiplication. Adding 0.2 ten million times
  // would gather rounding error.
  EXPECT_EQ(last, 0.1 + 0.2 * 1e7);
  EXPECT_NEAR(last, 2000000.1, 1e-6);
  EXPECT_EQ(s.next_index(), target + 1);
}

TEST(Schedule, AHugeBoundIsServedOverSeveralCallsWithoutRepeats) {
  Schedule s(300, 0.0, 4);
  EXPECT_EQ(s.due_before(1e12), Schedule::kMaxBeatsPerCall);
  std::vector<double> values(2 * Schedule::kMaxBeatsPerCall);
  // Counting alone does not advance the schedule: the due_before above left the position at 0, and
  // only this hand_out moves it.
  s.hand_out(values.data(), s.due_before(1e300));
  EXPECT_EQ(s.next_index(), Schedule::kMaxBeatsPerCall);
  EXPECT_EQ(s.due_before(1e300), Schedule::kMaxBeatsPerCall);
  EXPECT_EQ(take(s, 1e300).front().time, 0.2 * Schedule::kMaxBeatsPerCall);
}

// Far from 0 a double cannot tell one beat from the next: from a start of
// -1e300 every beat would round to -1e300, and the stage would strike
// thousands at once. Out there the schedule stays silent, and a shift that
// brings its start back in range lets it sound again.
TEST(Schedule, BeatsComeOnlyWhereTheirTimesStayApart) {
  struct Case {
    const char* what;
    double start, bound;
    uint32_t beats;
  };
  // From the lower limit, beats at offsets 0 to 1.0 lie before 1.1, which makes 6. Starting 1 s
  // before the upper limit, offsets 0 to 0.8 make 5, and the beat at the limit is not handed out.
  const Case cases[] = {
      {"a start too far back", -1e300, 0, 0},
      {"a start too far ahead", 1e300, 1e301, 0},
      {"a start just in range", -Schedule::kClockRange, -Schedule::kClockRange + 1.1, 6},
      {"a bound beyond the range", Schedule::kClockRange - 1.0, 1e300, 5},
  };
  for (const Case& c : cases) {
    Schedule s(300, c.start, 4);
    const std::vector<Beat> beats = take(s, c.bound);
    EXPECT_EQ(beats.size(), c.beats) << c.what;
    for (size_t i = 1; i < beats.size(); ++i) {
      EXPECT_GT(beats[i].time, beats[i - 1].time) << c.what;
      EXPECT_LE(beats[i].time, Schedule::kClockRange) << c.what;
    }
  }
  Schedule back(300, -1e300, 4);
  EXPECT_TRUE(take(back, 10).empty());
  back.shift(1e300);  // the start is 0 again
  // Beats 0 to 4 fall at 0 to 0.8, and beat 5 at 1.0 is on the bound.
  EXPECT_EQ(take(back, 1.0).size(), 5u);
}

TEST(Schedule, NonFiniteInputsHandOutNothingAndEveryCallEnds) {
  struct Case {
    const char* what;
    double tempo, start, bound;
  };
  // A NaN tempo yields no beats, unlike an infinite one, which is held to 300.
  const Case cases[] = {
      {"NaN bound", 120, 0, NAN},
      {"infinite bound", 120, 0, INFINITY},
      {"minus infinite bound", 120, 0, -INFINITY},
      {"NaN start", 120, NAN, 10},
      {"infinite start", 120, INFINITY, INFINITY},
      {"minus infinite start", 120, -INFINITY, 10},
      {"NaN tempo", NAN, 0, 10},
  };
  for (const Case& c : cases) {
    Schedule s(c.tempo, c.start, 4);
    EXPECT_EQ(s.due_before(c.bound), 0u) << c.what;
    EXPECT_TRUE(take(s, c.bound).empty()) << c.what;
    // The position must stay at 0 as well, so that a bad bound does not use up beats.
    EXPECT_EQ(s.next_index(), 0u) << c.what;
  }
  // An infinite tempo is clamped like any large one.
  Schedule fast(INFINITY, 0, 4);
  EXPECT_EQ(fast.beat_duration(), 0.2);
  EXPECT_EQ(take(fast, 0.3).size(), 2u);
  // A shift by a non-finite amount silences the schedule without looping.
  Schedule shifted(120, 0, 4);
  shifted.shift(-INFINITY);
  EXPECT_TRUE(take(shifted, 10).empty());
}

// A ball at 120 BPM from 10.0 (beats every 0.5 s), handed out to `handed`,
// then everything from `t` taken back: the beats before t stay given, the
// rest come again, each once, at the same times and accents.
TEST(Schedule, TakeBackGivesBackOnlyTheBeatsFromItsTime) {
  struct Case {
    double handed;
    double t;
    uint32_t back;
  };
  const Case cases[] = {
      {11.1, 11.05, 0},  // beat 2 at 11.0 has begun: it stays
      {11.1, 10.95, 1},  // beat 2 still to sound goes back
      {11.1, 11.0, 1},   // a beat right at t goes back
      {12.6, 11.2, 3},   // several (a stall handed out many)
      {11.1, 9.0, 3},    // everything, beat 0 too
      {11.1, NAN, 0},    // a time that is no number takes nothing
      {9.9, 9.0, 0},     // nothing handed out yet
  };
  for (const Case& c : cases) {
    Schedule s(120, 10.0, 4);
    const std::vector<Beat> first = take(s, c.handed);
    EXPECT_EQ(s.take_back(c.t), c.back) << c.handed << " " << c.t;
    EXPECT_EQ(s.next_index(), first.size() - c.back);
    const std::vector<Beat> again = take(s, c.handed);
    ASSERT_EQ(again.size(), c.back);
    for (uint32_t i = 0; i < c.back; ++i) EXPECT_EQ(again[i], first[first.size() - c.back + i]);
    EXPECT_TRUE(take(s, c.handed).empty()) << "each beat given once";
  }
}

// Taken back, a beat scheduled by a tempo given a moment before no longer
// counts: the next tempo's grid is laid from the last beat struck.
TEST(Schedule, TakeBackThenRetempoLaysTheGridFromTheLastBeatStruck) {
  Schedule s(42, 0.0, 4);  // beats every 60/42 s
  take(s, 4.25);           // beats 0..2 (0, 1.43, 2.86); beat 3 at 4.286 not yet
  // 42 BPM's beat 3 is handed out 0.1 s ahead, then 52 BPM comes.
  take(s, 4.29);
  ASSERT_EQ(s.next_index(), 4u);
  EXPECT_EQ(s.take_back(4.2), 1u);
  s.retempo(4.2, 52);
  const double last = 2.0 * 60.0 / 42.0;
  const double beat = 60.0 / 52.0;
  const double expected = last + 2.0 * beat;  // the first grid point after 4.2
  EXPECT_NEAR(s.beat_time(3), expected, 1e-9);
  EXPECT_LE(expected - 4.2, beat);
}

}  // namespace
}  // namespace core
