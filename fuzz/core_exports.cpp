// Fuzz target: the core as the page drives it, through its exported
// operations only, in any order and with any numbers: NaN, infinities,
// denormals, huge and negative values as well as the stage's own. After
// every call it checks what the page relies on: a handle is valid or 0
// and never issued twice; an operation on a live object never fails and
// one on a released or made-up handle always does; tempos stay within
// 1..300, lengths and angles finite; beats come in order, each once, at
// finite times before the bound asked for, accents on the bar's first;
// no tempo change, ramp, retime or shift moves a beat already handed out
// or puts the next one at or before it; a tempo change at once brings the
// next beat within one beat of the new tempo; the phase is a number wherever
// the clock is; a swing that follows its schedule stays within a quarter
// turn.
//
// Input: a list of calls, each an operation byte, the byte that picks the
// object, then its numbers. A number is a selector byte: below 16 one of
// the values in kSpecial, below 64 the next eight bytes as a double's
// bits, else the next two bytes as a signed count of quarter pixels or
// seconds.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "exports.hpp"
#include "schedule.hpp"

namespace {

// The page's throw_error throws; this one returns, as the exports allow, so
// that the fallback values are checked as well.
int reported = 0;

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

constexpr double kHalfPi = 1.5707963267948966;
// The schedule's clock range: 2^40 s either side of 0.
constexpr double kClockRange = 1099511627776.0;

constexpr double kSpecial[16] = {
    0.0,      -0.0,      NAN,
    INFINITY, -INFINITY, 4.9406564584124654e-324,
    -1e-310,  1e308,     -1.7976931348623157e308,
    1e300,    -1e300,    9007199254740993.0,
    1e12,     -1e12,     kHalfPi,
    60.0,
};

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return size_ == 0; }
  uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  uint32_t word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
  }
  double number() {
    const double value = read_number();
    if (tracing) std::fprintf(stderr, " %.17g", value);
    return value;
  }

  // FUZZ_TRACE=1 lists the calls an input makes, for reading a finding.
  static inline const bool tracing = getenv("FUZZ_TRACE") != nullptr;

 private:
  double read_number() {
    const uint8_t selector = byte();
    if (selector < 16) return kSpecial[selector];
    if (selector < 64) {
      uint64_t bits = 0;
      for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
      double value;
      memcpy(&value, &bits, sizeof value);
      return value;
    }
    const int16_t count = static_cast<int16_t>(byte() << 8 | byte());
    return count * 0.25;
  }

  const uint8_t* data_;
  size_t size_;
};

struct ScheduleState {
  uint32_t handle;
  uint32_t measure;
  uint64_t next_beat = 0;
  // The last beat handed out, moved along with every shift since.
  double last_time = -INFINITY;
  // Beat 0's time as made, moved along with every shift: while it and the
  // tempo are numbers within the clock's range, so is every phase there.
  double origin;
  bool numeric;
};

class Driver {
 public:
  explicit Driver(Reader& in) : in_(in) {}

  void run() {
    while (!in_.done()) step();
  }

  // Releases whatever the input left alive: the tables are the module's,
  // shared by every input.
  ~Driver() {
    for (uint32_t h : gestures_) wasmgesture_free(h, 0);
    for (uint32_t h : motions_) wasmmotion_free(h, 0);
    for (const ScheduleState& s : schedules_) wasmschedule_free(s.handle, 0);
  }

 private:
  void step() {
    const uint8_t op = in_.byte() % 28;
    const uint8_t pick = in_.byte();
    if (Reader::tracing) std::fprintf(stderr, "\nop %d pick %d:", op, pick);
    switch (op) {
      case 0: {
        double v[9];
        for (double& x : v) x = in_.number();
        const uint32_t h = created(
            [&] { return wasmgesture_new(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]); });
        if (h) {
          gestures_.push_back(h);
          check_gesture(h);
        }
        break;
      }
      case 1:
      case 2: {
        const double x = in_.number(), y = in_.number();
        on_gesture(pick, [&](uint32_t h) {
          const uint32_t event =
              op == 1 ? wasmgesture_on_down(h, x, y) : wasmgesture_on_move(h, x, y);
          check(event <= 8, "an event code is one of the nine");
        });
        break;
      }
      case 3:
        on_gesture(pick, [](uint32_t h) {
          check(wasmgesture_on_up(h) <= 8, "an event code is one of the nine");
        });
        break;
      case 4:
        on_gesture(pick, [](uint32_t h) { wasmgesture_start(h); });
        break;
      case 5: {
        const double tempo = in_.number();
        on_gesture(pick, [&](uint32_t h) { wasmgesture_set_tempo(h, tempo); });
        break;
      }
      case 6: {
        const double angle = in_.number();
        on_gesture(pick, [&](uint32_t h) { wasmgesture_set_angle(h, angle); });
        break;
      }
      case 7: {
        const uint32_t flag = in_.byte();
        on_gesture(pick, [&](uint32_t h) { wasmgesture_set_reposition(h, flag); });
        break;
      }
      case 8:
        release(gestures_, pick, wasmgesture_free);
        break;
      case 9: {
        const double tempo = in_.number(), start = in_.number(), home = in_.number();
        const uint32_t h = created([&] { return wasmmotion_new(tempo, start, home); });
        if (h) motions_.push_back(h);
        break;
      }
      case 10: {
        const double t = in_.number();
        if (!motions_.empty()) check_angle(motions_[pick % motions_.size()], t);
        break;
      }
      case 11:
        release(motions_, pick, wasmmotion_free);
        break;
      case 12: {
        const double tempo = in_.number(), start = in_.number();
        const uint8_t m = in_.byte();
        const uint32_t measure = m == 255 ? in_.word() : m;
        const uint32_t h = created([&] { return wasmschedule_new(tempo, start, measure); });
        if (h) {
          schedules_.push_back({h, measure > 1 ? measure : 1, 0, -INFINITY, start, !isnan(tempo)});
          check_beat_duration(h);
        }
        break;
      }
      case 13:
        if (!schedules_.empty()) check_beat_duration(schedules_[pick % schedules_.size()].handle);
        break;
      case 14: {
        const double t = in_.number();
        const uint8_t misuse = in_.byte();
        if (!schedules_.empty()) beats_until(schedules_[pick % schedules_.size()], t, misuse);
        break;
      }
      case 15: {
        const double dt = in_.number();
        if (schedules_.empty()) break;
        ScheduleState& s = schedules_[pick % schedules_.size()];
        const int before = reported;
        wasmschedule_shift(s.handle, dt);
        check(reported == before, "an operation on a live schedule succeeds");
        s.last_time += dt;
        s.origin += dt;
        check_next_beat(s);
        break;
      }
      case 16:
        if (schedules_.empty()) break;
        {
          const size_t i = pick % schedules_.size();
          expect_success([&] { wasmschedule_free(schedules_[i].handle, pick & 1); });
          released_.push_back(schedules_[i].handle);
          schedules_.erase(schedules_.begin() + static_cast<long>(i));
        }
        break;
      case 17:
        refused(pick & 1 && !released_.empty() ? released_[in_.byte() % released_.size()]
                                               : in_.word());
        break;
      case 18: {
        const double tempo = in_.number();
        // A schedule made silent (a NaN tempo) stays so: no later tempo
        // gives its beats a time.
        on_schedule(pick, [&](ScheduleState& s) { wasmschedule_set_tempo(s.handle, tempo); });
        break;
      }
      case 19: {
        const double t = in_.number(), tempo = in_.number(), slope = in_.number(),
                     end = in_.number();
        on_schedule(pick, [&](ScheduleState& s) {
          wasmschedule_change_at(s.handle, t, tempo, slope, end);
        });
        break;
      }
      case 20: {
        const double now = in_.number(), dt = in_.number();
        on_schedule(pick, [&](ScheduleState& s) {
          wasmschedule_retime(s.handle, now, dt);
          // With no beat handed out yet the whole grid moves, as by a shift.
          if (s.next_beat == 0 && isfinite(now) && isfinite(dt)) s.origin += dt;
        });
        break;
      }
      case 21: {
        const uint8_t m = in_.byte();
        const uint32_t measure = m == 255 ? in_.word() : m;
        on_schedule(pick, [&](ScheduleState& s) {
          wasmschedule_set_measure(s.handle, measure);
          s.measure = measure > 1 ? measure : 1;
        });
        break;
      }
      case 22: {
        const double t = in_.number();
        on_schedule(pick, [&](ScheduleState& s) {
          const double phase = wasmschedule_phase_at(s.handle, t);
          if (in_range(s) && isfinite(t) && fabs(t) <= kClockRange) {
            check(isfinite(phase), "the phase within the clock's range is a number");
          }
        });
        break;
      }
      case 23: {
        const double k = in_.number();
        on_schedule(pick, [&](ScheduleState& s) { wasmschedule_beat_time(s.handle, k); });
        break;
      }
      case 24: {
        const double home = in_.number(), now = in_.number(), t = in_.number();
        const uint8_t which = in_.byte();
        if (motions_.empty() || schedules_.empty()) break;
        const uint32_t m = motions_[pick % motions_.size()];
        expect_success(
            [&] { wasmmotion_follow(m, schedules_[which % schedules_.size()].handle, home, now); });
        check_angle(m, now);
        check_angle(m, t);
        break;
      }
      case 25: {
        const double dt = in_.number(), t = in_.number();
        if (motions_.empty()) break;
        const uint32_t m = motions_[pick % motions_.size()];
        expect_success([&] { wasmmotion_shift(m, dt); });
        check_angle(m, t);
        break;
      }
      case 26: {
        const double now = in_.number(), tempo = in_.number();
        on_schedule(pick, [&](ScheduleState& s) {
          // The last beat handed out as the schedule itself now times it.
          const double last =
              s.next_beat ? wasmschedule_beat_time(s.handle, static_cast<double>(s.next_beat - 1))
                          : NAN;
          wasmschedule_retempo(s.handle, now, tempo);
          if (isnan(tempo) || !isfinite(now) || fabs(now) > kClockRange || !isfinite(last) ||
              fabs(last) > kClockRange || !in_range(s)) {
            return;
          }
          // Heard at once: the next beat at most one beat of the new tempo
          // after now, or after the last beat when that is still to sound.
          const double beat = 60.0 / std::clamp(tempo, 1.0, 300.0);
          const double next = wasmschedule_beat_time(s.handle, static_cast<double>(s.next_beat));
          const double slack = 1e-12 * (1.0 + fabs(now) + fabs(last));
          check(!(next > fmax(last, now) + beat + slack),
                "a tempo change at once brings the next beat within one new beat");
        });
        break;
      }
      case 27: {
        const double t = in_.number();
        on_schedule(pick, [&](ScheduleState& s) {
          const uint32_t back = wasmschedule_take_back(s.handle, t);
          check(back <= s.next_beat, "no more beats go back than were handed out");
          s.next_beat -= back;
          // What stays handed out all lies before t, unless the bound on
          // one call was reached (a t far behind a million beats handed
          // out); the last of it is the last beat handed out from here on.
          if (s.next_beat > 0) {
            const double last =
                wasmschedule_beat_time(s.handle, static_cast<double>(s.next_beat - 1));
            if (back > 0 && back < core::Schedule::kMaxTakeBack) {
              check(!(last >= t), "a beat at or after t stays handed out");
            }
            s.last_time = last;
          } else {
            s.last_time = -INFINITY;
          }
        });
        break;
      }
    }
  }

  // A new object's handle: nonzero unless the call reported (out of
  // memory), never one seen before.
  template <typename Call>
  uint32_t created(Call call) {
    const int before = reported;
    const uint32_t handle = call();
    check((reported != before) == (handle == 0), "a new handle is 0 exactly when the call reports");
    if (handle) check(issued_.insert(handle).second, "no handle is issued twice");
    return handle;
  }

  template <typename Call>
  void expect_success(Call call) {
    const int before = reported;
    call();
    check(reported == before, "an operation on a live object succeeds");
  }

  template <typename Call>
  void on_gesture(uint8_t pick, Call call) {
    if (gestures_.empty()) return;
    const uint32_t h = gestures_[pick % gestures_.size()];
    expect_success([&] { call(h); });
    check_gesture(h);
  }

  void check_gesture(uint32_t h) {
    const int before = reported;
    const double length = wasmgesture_length(h);
    const double angle = wasmgesture_angle(h);
    const double bpm = wasmgesture_bpm(h);
    const double proximity = wasmgesture_delete_proximity(h);
    const uint32_t phase = wasmgesture_phase(h);
    const uint32_t sounding = wasmgesture_sounding(h);
    wasmgesture_anchor_x(h);
    wasmgesture_anchor_y(h);
    check(reported == before, "reading a live gesture succeeds");
    check(isfinite(length), "a thread's length is finite");
    check(isfinite(angle) && fabs(angle) <= kHalfPi, "a pull's angle is within a quarter turn");
    check(bpm >= 1.0 && bpm <= 300.0, "a tempo is within 1..300");
    check(proximity >= 0.0 && proximity <= 1.0, "the delete proximity is within 0..1");
    check(phase <= 6 && sounding <= 1, "phase and sounding are among their values");
  }

  // An operation on a live schedule, then the checks every change must
  // pass: the next beat still falls after the last one handed out.
  template <typename Call>
  void on_schedule(uint8_t pick, Call call) {
    if (schedules_.empty()) return;
    ScheduleState& s = schedules_[pick % schedules_.size()];
    expect_success([&] { call(s); });
    check_beat_duration(s.handle);
    check_next_beat(s);
  }

  // Whether the schedule's clock is one of numbers the beats can be told
  // apart on: a tempo, and beat 0 within the clock's range.
  static bool in_range(const ScheduleState& s) {
    return s.numeric && isfinite(s.origin) && fabs(s.origin) <= kClockRange;
  }

  void check_next_beat(const ScheduleState& s) {
    const int before = reported;
    const double next = wasmschedule_beat_time(s.handle, static_cast<double>(s.next_beat));
    check(reported == before, "reading a live schedule succeeds");
    // A NaN or a time beyond the range is never handed out, so only a time
    // that would be is held to the order.
    if (isfinite(next) && fabs(next) <= kClockRange) {
      check(next > s.last_time, "a change never puts the next beat at or before the last");
    }
  }

  void check_angle(uint32_t motion, double t) {
    const int before = reported;
    const double angle = wasmmotion_angle_at(motion, t);
    check(reported == before, "an operation on a live motion succeeds");
    check(isfinite(angle), "a swing's angle is finite");
    check(fabs(angle) <= kHalfPi, "a swing stays within a quarter turn of straight down");
  }

  void check_beat_duration(uint32_t h) {
    const int before = reported;
    const double seconds = wasmschedule_beat_duration(h);
    check(reported == before, "reading a live schedule succeeds");
    // A schedule made with a tempo that is not a number stays silent.
    check(isnan(seconds) || (seconds >= 0.2 && seconds <= 60.0), "a beat lasts 0.2 to 60 s");
  }

  // A list may hold a million beats. Its checks are left out of the
  // coverage the fuzzer steers by: they add nothing to find, and traced
  // they took half of every run's time.
  __attribute__((no_sanitize("coverage"))) static void check_beats(ScheduleState& s,
                                                                   const BeatListArea& list,
                                                                   double t) {
    for (uint32_t i = 0; i < list.count; i += 2) {
      const double time = list.values[i];
      const double accent = list.values[i + 1];
      check(isfinite(time), "a beat's time is finite");
      check(time < t, "a beat handed out is due before the bound");
      check(time > s.last_time, "beats come in order, each once");
      check(accent == (s.next_beat % s.measure == 0 ? 1.0 : 0.0),
            "the bar's first beat is accented");
      s.last_time = time;
      ++s.next_beat;
    }
  }

  void beats_until(ScheduleState& s, double t, uint8_t misuse) {
    const int before = reported;
    const BeatListArea* area = wasmschedule_beats_until(s.handle, t);
    check(reported == before, "asking a live schedule for its beats succeeds");
    if (!area) return;
    check(area->count > 0 && area->count % 2 == 0, "a list holds whole beats");
    const BeatListArea list = *area;
    check_beats(s, list, t);
    const size_t bytes = size_t{list.count} * sizeof(double);
    if (misuse & 1) {
      // A list returned with the wrong size or alignment is refused and kept.
      const int refused_before = reported;
      free_buffer(list.values, misuse & 2 ? bytes + 8 : bytes - 8, misuse & 4 ? 8 : 16);
      check(reported == refused_before + 1, "a list returned wrongly is refused");
    }
    expect_success([&] { free_buffer(list.values, bytes, 8); });
  }

  template <typename Free>
  void release(std::vector<uint32_t>& live, uint8_t pick, Free free) {
    if (live.empty()) return;
    const size_t i = pick % live.size();
    expect_success([&] { free(live[i], pick & 1); });
    released_.push_back(live[i]);
    live.erase(live.begin() + static_cast<long>(i));
  }

  bool alive(uint32_t h) const {
    auto in = [h](const auto& list) {
      return std::find(list.begin(), list.end(), h) != list.end();
    };
    return in(gestures_) || in(motions_) ||
           std::any_of(schedules_.begin(), schedules_.end(),
                       [h](const ScheduleState& s) { return s.handle == h; });
  }

  // A handle of no live object is refused by every operation, which gives
  // its fallback; releasing it is refused too.
  void refused(uint32_t h) {
    if (alive(h)) return;
    auto expect = [&](auto call, const char* what) {
      const int before = reported;
      const auto result = call();
      check(reported == before + 1, what);
      check(result == 0, "a refused call gives 0");
    };
    expect([&] { return wasmgesture_bpm(h); }, "a dead gesture handle is refused");
    expect([&] { return wasmgesture_on_move(h, 1.0, 2.0); }, "a dead gesture handle is refused");
    expect([&] { return wasmmotion_angle_at(h, 1.0); }, "a dead motion handle is refused");
    expect([&] { return wasmschedule_beat_duration(h); }, "a dead schedule handle is refused");
    expect([&] { return wasmschedule_beats_until(h, 1e9); }, "a dead schedule handle is refused");
    expect([&] { return wasmschedule_phase_at(h, 1.0); }, "a dead schedule handle is refused");
    expect([&] { return wasmschedule_beat_time(h, 1.0); }, "a dead schedule handle is refused");
    int before = reported;
    wasmschedule_set_tempo(h, 90.0);
    wasmschedule_change_at(h, 1.0, 90.0, 1.0, 120.0);
    wasmschedule_retime(h, 1.0, 0.5);
    wasmschedule_retempo(h, 1.0, 90.0);
    wasmschedule_set_measure(h, 4);
    wasmmotion_shift(h, 1.0);
    check(reported == before + 6, "a change to a dead handle is refused");
    // Following a dead schedule, or a live one with a dead motion.
    before = reported;
    wasmmotion_follow(motions_.empty() ? h : motions_.front(), h, 0.5, 1.0);
    if (!schedules_.empty()) wasmmotion_follow(h, schedules_.front().handle, 0.5, 1.0);
    check(reported == before + 1 + !schedules_.empty(), "following a dead handle is refused");
    before = reported;
    wasmgesture_free(h, 0);
    wasmmotion_free(h, 1);
    wasmschedule_free(h, 0);
    check(reported == before + 3, "releasing a dead handle is refused");
  }

  Reader& in_;
  std::vector<uint32_t> gestures_;
  std::vector<uint32_t> motions_;
  std::vector<ScheduleState> schedules_;
  std::vector<uint32_t> released_;
  std::unordered_set<uint32_t> issued_;
};

}  // namespace

extern "C" void throw_error(const char*, size_t) { ++reported; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Driver driver(in);
  driver.run();
  return 0;
}
