// The module boundary: every exported operation of metronome_core and its
// one import. Each export looks up its object by handle, runs one method
// of the plain classes and returns; failures go to the front-end through
// throw_error, which throws there, so nothing after such a call runs in
// the browser. Every path still returns a value for a host whose
// throw_error does return.
//
// Values: numbers are doubles, handles unsigned 32-bit (0 is never a live
// object), booleans go in as 32-bit integers (nonzero is true) and come
// back as 0 or 1, phases and event codes come back as 32-bit integers.
//
// Release modes: 0 is the owner's release, which fails on an object in
// use; 1 (any nonzero mode) is the garbage-collection finalizer's, which
// releases an object in use when its operation ends.
//
// Beat lists: wasmschedule_beats_until returns 0 when no beat is due (the
// steady state, which then costs neither an allocation nor a read of
// memory), else the address of an 8-byte result area in the module's
// static memory holding two unsigned 32-bit words: the address of the list
// and its count of doubles (twice the number of beats). The caller copies
// the doubles out, then returns the list with free_buffer(address,
// count * 8, 8). The area is overwritten by the next call, so it is read
// right after the call returns.
#include <stddef.h>
#include <stdint.h>

#include "beat_buffer.hpp"
#include "gesture.hpp"
#include "handle_table.hpp"
#include "motion.hpp"
#include "schedule.hpp"

#if defined(__wasm__)
#define CORE_EXPORT(name) extern "C" __attribute__((export_name(name)))
#define CORE_IMPORT(name) __attribute__((import_module("env"), import_name(name)))
#else
#define CORE_EXPORT(name) extern "C"
#define CORE_IMPORT(name)
#endif

extern "C" CORE_IMPORT("throw_error") void throw_error(const char* text, size_t length);

namespace {

using core::HandleStatus;
using core::HandleTable;

// Zero-initialised, so they cost the module no data bytes.
constinit HandleTable<core::Gesture, 1> gestures;
constinit HandleTable<core::Motion, 2> motions;
constinit HandleTable<core::Schedule, 3> schedules;

struct BeatListArea {
  double* values;
  uint32_t count;
};
constinit BeatListArea beat_list_area{nullptr, 0};

// Reports "<owner><problem>", e.g. "WasmGesture: stale or unknown handle".
void fail(const char* owner, const char* problem) {
  char text[128];
  size_t length = 0;
  const char* parts[] = {owner, problem};
  for (const char* part : parts) {
    while (*part && length < sizeof(text)) text[length++] = *part++;
  }
  throw_error(text, length);
}

void fail(const char* owner, HandleStatus status) {
  switch (status) {
    case HandleStatus::Null:
      fail(owner, ": null object (handle 0; the object was already released)");
      break;
    case HandleStatus::Unknown:
      fail(owner, ": stale or unknown handle");
      break;
    case HandleStatus::InUse:
      fail(owner, ": object in use by another operation");
      break;
    case HandleStatus::NoMemory:
      fail(owner, ": out of memory");
      break;
    case HandleStatus::Ok:
      break;
  }
}

template <typename Table, typename... Args>
uint32_t create(Table& table, const char* owner, Args... args) {
  HandleStatus status;
  const uint32_t handle = table.emplace(status, args...);
  if (status != HandleStatus::Ok) fail(owner, status);
  return handle;
}

// Runs `op` on the object behind `handle`, or reports why it cannot and
// returns `fallback`.
template <typename Table, typename R, typename Op>
R with_object(Table& table, const char* owner, uint32_t handle, R fallback, Op op) {
  HandleStatus status;
  auto* object = table.borrow(handle, status);
  if (!object) {
    fail(owner, status);
    return fallback;
  }
  const R result = op(*object);
  table.give_back(handle);
  return result;
}

template <typename Table>
void release(Table& table, const char* owner, uint32_t handle, uint32_t mode) {
  const HandleStatus status = table.release(handle, mode);
  if (status != HandleStatus::Ok) fail(owner, status);
}

constexpr const char kGesture[] = "WasmGesture";
constexpr const char kMotion[] = "WasmMotion";
constexpr const char kSchedule[] = "WasmSchedule";

uint32_t code(core::GestureEvent event) { return static_cast<uint32_t>(event); }

}  // namespace

// ---- WasmGesture

CORE_EXPORT("wasmgesture_new")
uint32_t wasmgesture_new(double pivot_x, double pivot_y, double length, double stop_distance,
                         double min_length, double max_length, double height, double delete_margin,
                         double grab_slop) {
  const core::GestureSetup setup{pivot_x,    pivot_y, length,        stop_distance, min_length,
                                 max_length, height,  delete_margin, grab_slop};
  return create(gestures, kGesture, setup);
}

CORE_EXPORT("wasmgesture_on_down")
uint32_t wasmgesture_on_down(uint32_t handle, double x, double y) {
  return with_object(gestures, kGesture, handle, 0u,
                     [&](core::Gesture& g) { return code(g.on_down(x, y)); });
}

CORE_EXPORT("wasmgesture_on_move")
uint32_t wasmgesture_on_move(uint32_t handle, double x, double y) {
  return with_object(gestures, kGesture, handle, 0u,
                     [&](core::Gesture& g) { return code(g.on_move(x, y)); });
}

CORE_EXPORT("wasmgesture_on_up") uint32_t wasmgesture_on_up(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0u,
                     [](core::Gesture& g) { return code(g.on_up()); });
}

CORE_EXPORT("wasmgesture_start") void wasmgesture_start(uint32_t handle) {
  with_object(gestures, kGesture, handle, 0, [](core::Gesture& g) {
    g.start();
    return 0;
  });
}

CORE_EXPORT("wasmgesture_set_tempo") void wasmgesture_set_tempo(uint32_t handle, double tempo) {
  with_object(gestures, kGesture, handle, 0, [&](core::Gesture& g) {
    g.set_tempo(tempo);
    return 0;
  });
}

CORE_EXPORT("wasmgesture_set_angle") void wasmgesture_set_angle(uint32_t handle, double angle) {
  with_object(gestures, kGesture, handle, 0, [&](core::Gesture& g) {
    g.set_angle(angle);
    return 0;
  });
}

CORE_EXPORT("wasmgesture_set_reposition")
void wasmgesture_set_reposition(uint32_t handle, uint32_t flag) {
  with_object(gestures, kGesture, handle, 0, [&](core::Gesture& g) {
    g.set_reposition(flag != 0);
    return 0;
  });
}

CORE_EXPORT("wasmgesture_anchor_x") double wasmgesture_anchor_x(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0,
                     [](core::Gesture& g) { return g.anchor_x(); });
}

CORE_EXPORT("wasmgesture_anchor_y") double wasmgesture_anchor_y(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0,
                     [](core::Gesture& g) { return g.anchor_y(); });
}

CORE_EXPORT("wasmgesture_length") double wasmgesture_length(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0, [](core::Gesture& g) { return g.length(); });
}

CORE_EXPORT("wasmgesture_angle") double wasmgesture_angle(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0, [](core::Gesture& g) { return g.angle(); });
}

CORE_EXPORT("wasmgesture_bpm") double wasmgesture_bpm(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0, [](core::Gesture& g) { return g.bpm(); });
}

CORE_EXPORT("wasmgesture_delete_proximity") double wasmgesture_delete_proximity(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0.0,
                     [](core::Gesture& g) { return g.delete_proximity(); });
}

CORE_EXPORT("wasmgesture_phase") uint32_t wasmgesture_phase(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0u,
                     [](core::Gesture& g) { return static_cast<uint32_t>(g.phase()); });
}

CORE_EXPORT("wasmgesture_sounding") uint32_t wasmgesture_sounding(uint32_t handle) {
  return with_object(gestures, kGesture, handle, 0u,
                     [](core::Gesture& g) { return g.sounding() ? 1u : 0u; });
}

CORE_EXPORT("wasmgesture_free") void wasmgesture_free(uint32_t handle, uint32_t mode) {
  release(gestures, kGesture, handle, mode);
}

// ---- WasmMotion

CORE_EXPORT("wasmmotion_new")
uint32_t wasmmotion_new(double tempo, double start, double home_angle) {
  return create(motions, kMotion, tempo, start, home_angle);
}

CORE_EXPORT("wasmmotion_angle_at") double wasmmotion_angle_at(uint32_t handle, double t) {
  return with_object(motions, kMotion, handle, 0.0, [&](core::Motion& m) { return m.angle_at(t); });
}

// The motion takes the schedule's beat clock after a change of it, and
// eases its swing to `home_angle` from `now` on.
CORE_EXPORT("wasmmotion_follow")
void wasmmotion_follow(uint32_t handle, uint32_t schedule, double home_angle, double now) {
  HandleStatus status;
  const core::Schedule* source = schedules.borrow(schedule, status);
  if (!source) {
    fail(kSchedule, status);
    return;
  }
  with_object(motions, kMotion, handle, 0, [&](core::Motion& m) {
    m.follow(source->clock(), home_angle, now);
    return 0;
  });
  schedules.give_back(schedule);
}

CORE_EXPORT("wasmmotion_shift") void wasmmotion_shift(uint32_t handle, double dt) {
  with_object(motions, kMotion, handle, 0, [&](core::Motion& m) {
    m.shift(dt);
    return 0;
  });
}

CORE_EXPORT("wasmmotion_free") void wasmmotion_free(uint32_t handle, uint32_t mode) {
  release(motions, kMotion, handle, mode);
}

// ---- WasmSchedule

CORE_EXPORT("wasmschedule_new")
uint32_t wasmschedule_new(double tempo, double start, uint32_t measure) {
  return create(schedules, kSchedule, tempo, start, measure);
}

CORE_EXPORT("wasmschedule_beat_duration") double wasmschedule_beat_duration(uint32_t handle) {
  return with_object(schedules, kSchedule, handle, 0.0,
                     [](core::Schedule& s) { return s.beat_duration(); });
}

CORE_EXPORT("wasmschedule_beats_until")
const BeatListArea* wasmschedule_beats_until(uint32_t handle, double t) {
  HandleStatus status;
  core::Schedule* schedule = schedules.borrow(handle, status);
  if (!schedule) {
    fail(kSchedule, status);
    return nullptr;
  }
  const uint32_t beats = schedule->due_before(t);
  if (beats == 0) {
    schedules.give_back(handle);
    return nullptr;
  }
  const uint32_t count = beats * core::Schedule::kValuesPerBeat;
  double* values = core::allocate_doubles(count);
  if (values) schedule->hand_out(values, beats);
  // Given back before reporting, so that a failed call leaves the
  // schedule usable and its beats still due.
  schedules.give_back(handle);
  if (!values) {
    fail(kSchedule, ": out of memory for the beat list");
    return nullptr;
  }
  beat_list_area = BeatListArea{values, count};
  return &beat_list_area;
}

CORE_EXPORT("wasmschedule_shift") void wasmschedule_shift(uint32_t handle, double dt) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.shift(dt);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_set_tempo")
void wasmschedule_set_tempo(uint32_t handle, double tempo) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.set_tempo(tempo);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_change_at")
void wasmschedule_change_at(uint32_t handle, double t, double tempo, double slope, double end) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.change_at(t, tempo, slope, end);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_retime")
void wasmschedule_retime(uint32_t handle, double now, double dt) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.retime(now, dt);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_take_back")
uint32_t wasmschedule_take_back(uint32_t handle, double t) {
  return with_object(schedules, kSchedule, handle, 0u,
                     [&](core::Schedule& s) { return s.take_back(t); });
}

CORE_EXPORT("wasmschedule_retempo")
void wasmschedule_retempo(uint32_t handle, double now, double tempo) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.retempo(now, tempo);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_set_measure")
void wasmschedule_set_measure(uint32_t handle, uint32_t measure) {
  with_object(schedules, kSchedule, handle, 0, [&](core::Schedule& s) {
    s.set_measure(measure);
    return 0;
  });
}

CORE_EXPORT("wasmschedule_phase_at") double wasmschedule_phase_at(uint32_t handle, double t) {
  return with_object(schedules, kSchedule, handle, 0.0,
                     [&](core::Schedule& s) { return s.phase_at(t); });
}

CORE_EXPORT("wasmschedule_beat_time") double wasmschedule_beat_time(uint32_t handle, double k) {
  return with_object(schedules, kSchedule, handle, 0.0,
                     [&](core::Schedule& s) { return s.clock().time_of(k); });
}

CORE_EXPORT("wasmschedule_free") void wasmschedule_free(uint32_t handle, uint32_t mode) {
  release(schedules, kSchedule, handle, mode);
}

// ---- Array results

CORE_EXPORT("free_buffer") void free_buffer(void* address, size_t bytes, size_t alignment) {
  if (!address && bytes == 0) return;  // the empty list
  if (!core::release_doubles(address, bytes, alignment)) {
    fail("free_buffer", ": not a live list of that address and byte size");
  }
}
