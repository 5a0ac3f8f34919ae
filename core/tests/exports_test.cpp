// The exported operations as the front-end sees them: handles, release
// modes, the beat-list result area and the error reports.
#include "exports.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

#include "core_error.hpp"

namespace {

// The same nine numbers, in the same order, as kStage in gesture_test.cpp: home is (200, 300), a
// stop needs more than 120 below it, and the trash band begins at y 636.
uint32_t new_gesture() { return wasmgesture_new(200, 0, 300, 120, 60, 600, 800, 100, 16); }

const std::string kGestureNull =
    "WasmGesture: null object (handle 0; the object was already released)";
const std::string kGestureStale = "WasmGesture: stale or unknown handle";

// Each row passes 0 where a live handle belongs and compares the full text, so the class named in
// the message is checked as well as the failure.
TEST(Exports, EveryOperationOnHandleZeroReportsANullObject) {
  struct Case {
    const char* what;
    std::string message;
    // Returns nothing, so operations with different result types fit one table; the lambdas drop
    // their results.
    std::function<void()> call;
  };
  const std::string motion_null =
      "WasmMotion: null object (handle 0; the object was already released)";
  const std::string schedule_null =
      "WasmSchedule: null object (handle 0; the object was already released)";
  // Both release modes have a gesture row, because a release by the collector must report handle 0
  // too. The wasmmotion_follow row expects the WasmSchedule text: its first argument is a schedule
  // handle, despite the prefix.
  const std::vector<Case> cases = {
      {"on_down", kGestureNull, [] { wasmgesture_on_down(0, 1, 1); }},
      {"on_move", kGestureNull, [] { wasmgesture_on_move(0, 1, 1); }},
      {"on_up", kGestureNull, [] { wasmgesture_on_up(0); }},
      {"start", kGestureNull, [] { wasmgesture_start(0); }},
      {"set_tempo", kGestureNull, [] { wasmgesture_set_tempo(0, 60); }},
      {"set_angle", kGestureNull, [] { wasmgesture_set_angle(0, 0.1); }},
      {"set_reposition", kGestureNull, [] { wasmgesture_set_reposition(0, 1); }},
      {"anchor_x", kGestureNull, [] { wasmgesture_anchor_x(0); }},
      {"anchor_y", kGestureNull, [] { wasmgesture_anchor_y(0); }},
      {"length", kGestureNull, [] { wasmgesture_length(0); }},
      {"angle", kGestureNull, [] { wasmgesture_angle(0); }},
      {"bpm", kGestureNull, [] { wasmgesture_bpm(0); }},
      {"delete_proximity", kGestureNull, [] { wasmgesture_delete_proximity(0); }},
      {"phase", kGestureNull, [] { wasmgesture_phase(0); }},
      {"sounding", kGestureNull, [] { wasmgesture_sounding(0); }},
      {"gesture free", kGestureNull, [] { wasmgesture_free(0, 0); }},
      {"gesture free by the collector", kGestureNull, [] { wasmgesture_free(0, 1); }},
      {"angle_at", motion_null, [] { wasmmotion_angle_at(0, 1); }},
      {"motion free", motion_null, [] { wasmmotion_free(0, 0); }},
      {"motion shift", motion_null, [] { wasmmotion_shift(0, 1); }},
      {"follow without a schedule", schedule_null, [] { wasmmotion_follow(0, 0, 0.5, 1); }},
      {"beat_duration", schedule_null, [] { wasmschedule_beat_duration(0); }},
      {"beats_until", schedule_null, [] { wasmschedule_beats_until(0, 1); }},
      {"shift", schedule_null, [] { wasmschedule_shift(0, 1); }},
      {"schedule set_tempo", schedule_null, [] { wasmschedule_set_tempo(0, 60); }},
      {"change_at", schedule_null, [] { wasmschedule_change_at(0, 1, 60, 1, 90); }},
      {"retime", schedule_null, [] { wasmschedule_retime(0, 1, 0.1); }},
      {"retempo", schedule_null, [] { wasmschedule_retempo(0, 1, 90); }},
      {"take_back", schedule_null, [] { wasmschedule_take_back(0, 1); }},
      {"set_measure", schedule_null, [] { wasmschedule_set_measure(0, 3); }},
      {"phase_at", schedule_null, [] { wasmschedule_phase_at(0, 1); }},
      {"beat_time", schedule_null, [] { wasmschedule_beat_time(0, 1); }},
      {"schedule free", schedule_null, [] { wasmschedule_free(0, 0); }},
  };
  // EXPECT_EQ does not end the test, so one wrong row still lets the later ones run, and c.what
  // tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(core_error_of(c.call), c.message) << c.what;
}

TEST(Exports, AReleasedOrForeignHandleIsReportedAsStale) {
  const uint32_t g = new_gesture();
  const uint32_t m = wasmmotion_new(60, 0, 0.5);
  // The live handle gives an empty message, so the errors below come from the release and not from
  // the call itself.
  EXPECT_EQ(core_error_of([&] { wasmgesture_length(g); }), "");
  wasmgesture_free(g, 0);
  EXPECT_EQ(core_error_of([&] { wasmgesture_length(g); }), kGestureStale);
  EXPECT_EQ(core_error_of([&] { wasmgesture_free(g, 0); }), kGestureStale);
  EXPECT_EQ(core_error_of([&] { wasmgesture_free(g, 1); }), kGestureStale);
  // A motion handle is no gesture handle, and the other way round.
  EXPECT_EQ(core_error_of([&] { wasmgesture_length(m); }), kGestureStale);
  EXPECT_EQ(core_error_of([&] { wasmmotion_angle_at(g, 0); }),
            "WasmMotion: stale or unknown handle");
  // m is still live here, so the refusal comes from its kind and not from its age.
  EXPECT_EQ(core_error_of([&] { wasmschedule_shift(m, 0); }),
            "WasmSchedule: stale or unknown handle");
  EXPECT_EQ(core_error_of([&] { wasmschedule_retempo(m, 0, 90); }),
            "WasmSchedule: stale or unknown handle");
  // The refused calls left the motion intact: at its start time 0 it still has its starting angle
  // 0.5.
  EXPECT_EQ(wasmmotion_angle_at(m, 0), 0.5);
  // Mode 1 ends the handle just as mode 0 does.
  wasmmotion_free(m, 1);
  EXPECT_EQ(core_error_of([&] { wasmmotion_angle_at(m, 0); }),
            "WasmMotion: stale or unknown handle");
}

TEST(Exports, BooleansAndCodesCrossAsIntegers) {
  const uint32_t g = new_gesture();
  EXPECT_EQ(wasmgesture_sounding(g), 0u);
  wasmgesture_set_reposition(g, 7);  // any nonzero value is true
  wasmgesture_start(g);
  EXPECT_EQ(wasmgesture_sounding(g), 1u);
  // The phase after a start is Swinging and crosses as 3, so reordering GesturePhase would break
  // what the front-end reads.
  EXPECT_EQ(wasmgesture_phase(g), 3u);
  // The press is needed before the move: it turns Swinging into Held, and an unheld ball with
  // reposition on answers the same move with 0.
  EXPECT_EQ(wasmgesture_on_down(g, 200, 300), 1u);
  // y 600 is 300 below home, past the stop distance but above the band at 636. With reposition off
  // this would be a stop, code 5.
  EXPECT_EQ(wasmgesture_on_move(g, 200, 600), 2u);  // reposition on: taken over, not stopped
  wasmgesture_free(g, 0);
}

// One beats_until call as the front-end makes it: read the result area,
// copy the doubles, return the list.
std::vector<double> beats_until(uint32_t schedule, double t) {
  const BeatListArea* area = wasmschedule_beats_until(schedule, t);
  // Null means that no beat is due, so there is nothing to free.
  if (!area) return {};
  EXPECT_GT(area->count, 0u);
  // The copy must come before free_buffer, which ends the life of the list.
  std::vector<double> values(area->values, area->values + area->count);
  // The size is in bytes, not in values: four beats are 8 doubles, so 64.
  free_buffer(area->values, area->count * sizeof(double), 8);
  return values;
}

TEST(Exports, BeatsUntilHandsBackTheListThroughTheResultArea) {
  const uint32_t s = wasmschedule_new(120, 10, 4);
  EXPECT_EQ(wasmschedule_beat_duration(s), 0.5);
  EXPECT_EQ(wasmschedule_beats_until(s, 10), nullptr);  // no beat due: no list
  // The list is flat pairs of beat time and a flag that is 1 on the first beat of a measure. The
  // beat at 12 is missing because the limit is exclusive.
  EXPECT_EQ(beats_until(s, 12), (std::vector<double>{10, 1, 10.5, 0, 11, 0, 11.5, 0}));
  wasmschedule_shift(s, 1);
  // Beats already handed out do not come again. The next one was due at 12 and opens the second
  // measure of four; the shift moves it to 13 and it keeps its flag.
  EXPECT_EQ(beats_until(s, 13.6), (std::vector<double>{13, 1, 13.5, 0}));
  EXPECT_TRUE(beats_until(s, NAN).empty());
  EXPECT_TRUE(beats_until(s, INFINITY).empty());
  wasmschedule_free(s, 0);
}

TEST(Exports, FreeBufferRefusesWhatItDidNotHandOut) {
  const uint32_t s = wasmschedule_new(60, 0, 4);
  const BeatListArea area = *wasmschedule_beats_until(s, 2.5);  // beats 0, 1, 2
  // Fatal on failure, because the sizes and the index below rely on three beats of two doubles, 48
  // bytes.
  ASSERT_EQ(area.count, 6u);
  const std::string refused = "free_buffer: not a live list of that address and byte size";
  EXPECT_EQ(core_error_of([&] { free_buffer(area.values, 40, 8); }), refused);
  EXPECT_EQ(core_error_of([&] { free_buffer(area.values, 48, 4); }), refused);
  // 40 bytes is exactly what remains from the second value on, so only the address is wrong here.
  EXPECT_EQ(core_error_of([&] { free_buffer(area.values + 1, 40, 8); }), refused);
  EXPECT_EQ(core_error_of([&] { free_buffer(nullptr, 0, 8); }), "");  // the empty list
  EXPECT_EQ(area.values[4], 2.0);                                     // untouched by the refusals
  EXPECT_EQ(core_error_of([&] { free_buffer(area.values, 48, 8); }), "");
  wasmschedule_free(s, 0);
}

TEST(Exports, MotionAnglesCrossUnchanged) {
  const uint32_t m = wasmmotion_new(120, 10, -0.4);
  EXPECT_EQ(wasmmotion_angle_at(m, 9), -0.4);
  // One beat at 120 lasts 0.5, so by 10.5 the swing has reached the opposite side; before the
  // start at 10 it rests at its starting angle.
  EXPECT_NEAR(wasmmotion_angle_at(m, 10.5), 0.4, 1e-12);
  wasmmotion_free(m, 0);
}

}  // namespace
