// The module's exported operations, as the native tests call them.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Each object is made by a `_new` call and named from then on by its handle, where 0 means the
// creation failed and was reported through throw_error; a motion follows a schedule by handle, and
// beat lists stay the caller's to return through free_buffer.
struct BeatListArea {
  double* values;
  // Counts doubles, not beats: values alternate time and accent, so three beats give 6.
  uint32_t count;
};

extern "C" {
uint32_t wasmgesture_new(double, double, double, double, double, double, double, double, double);
uint32_t wasmgesture_on_down(uint32_t, double, double);
uint32_t wasmgesture_on_move(uint32_t, double, double);
uint32_t wasmgesture_on_up(uint32_t);
void wasmgesture_start(uint32_t);
void wasmgesture_set_tempo(uint32_t, double);
void wasmgesture_set_angle(uint32_t, double);
void wasmgesture_set_reposition(uint32_t, uint32_t);
double wasmgesture_anchor_x(uint32_t);
double wasmgesture_anchor_y(uint32_t);
double wasmgesture_length(uint32_t);
double wasmgesture_angle(uint32_t);
double wasmgesture_bpm(uint32_t);
double wasmgesture_delete_proximity(uint32_t);
uint32_t wasmgesture_phase(uint32_t);
uint32_t wasmgesture_sounding(uint32_t);
void wasmgesture_free(uint32_t, uint32_t);
uint32_t wasmmotion_new(double, double, double);
double wasmmotion_angle_at(uint32_t, double);
void wasmmotion_follow(uint32_t, uint32_t, double, double);
void wasmmotion_shift(uint32_t, double);
void wasmmotion_free(uint32_t, uint32_t);
uint32_t wasmschedule_new(double, double, uint32_t);
double wasmschedule_beat_duration(uint32_t);
// Can be null, so test it before reading; a list that does come back holds at least one beat.
const BeatListArea* wasmschedule_beats_until(uint32_t, double);
void wasmschedule_shift(uint32_t, double);
void wasmschedule_set_tempo(uint32_t, double);
void wasmschedule_change_at(uint32_t, double, double, double, double);
void wasmschedule_retime(uint32_t, double, double);
void wasmschedule_retempo(uint32_t, double, double);
// Returns how many beats went back, which a caller counting beats must subtract.
uint32_t wasmschedule_take_back(uint32_t, double);
void wasmschedule_set_measure(uint32_t, uint32_t);
double wasmschedule_phase_at(uint32_t, double);
double wasmschedule_beat_time(uint32_t, double);
void wasmschedule_free(uint32_t, uint32_t);
// Takes the size in bytes, then the alignment: a count of 6 needs 48 and 8. A mismatch is reported
// and the buffer kept.
void free_buffer(void*, size_t, size_t);
}
