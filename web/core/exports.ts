// The raw exports of the compiled core module, metronome_core. Handles are
// unsigned 32-bit integers that come back from WebAssembly as signed
// numbers; the wrappers turn them unsigned with `>>> 0`.
export interface CoreExports {
  readonly memory: WebAssembly.Memory;

  wasmgesture_new(
    pivotX: number,
    pivotY: number,
    length: number,
    stopDistance: number,
    minLength: number,
    maxLength: number,
    height: number,
    deleteMargin: number,
    grabSlop: number,
  ): number;
  wasmgesture_on_down(handle: number, x: number, y: number): number;
  wasmgesture_on_move(handle: number, x: number, y: number): number;
  wasmgesture_on_up(handle: number): number;
  wasmgesture_start(handle: number): void;
  wasmgesture_set_tempo(handle: number, tempo: number): void;
  wasmgesture_set_angle(handle: number, angle: number): void;
  wasmgesture_set_reposition(handle: number, flag: number): void;
  wasmgesture_anchor_x(handle: number): number;
  wasmgesture_anchor_y(handle: number): number;
  wasmgesture_length(handle: number): number;
  wasmgesture_angle(handle: number): number;
  wasmgesture_bpm(handle: number): number;
  wasmgesture_delete_proximity(handle: number): number;
  wasmgesture_phase(handle: number): number;
  wasmgesture_sounding(handle: number): number;
  wasmgesture_free(handle: number, mode: number): void;

  wasmmotion_new(tempo: number, start: number, homeAngle: number): number;
  wasmmotion_angle_at(handle: number, t: number): number;
  wasmmotion_follow(handle: number, schedule: number, homeAngle: number, now: number): void;
  wasmmotion_shift(handle: number, dt: number): void;
  wasmmotion_free(handle: number, mode: number): void;

  wasmschedule_new(tempo: number, start: number, measure: number): number;
  wasmschedule_beat_duration(handle: number): number;
  // Returns 0 when no beat is due, else the address of an 8-byte result
  // area: the list's address and its count of doubles, two unsigned 32-bit
  // words. The list goes back with free_buffer(address, count * 8, 8).
  wasmschedule_beats_until(handle: number, t: number): number;
  wasmschedule_shift(handle: number, dt: number): void;
  wasmschedule_set_tempo(handle: number, tempo: number): void;
  wasmschedule_change_at(
    handle: number,
    t: number,
    tempo: number,
    slope: number,
    end: number,
  ): void;
  wasmschedule_retime(handle: number, now: number, dt: number): void;
  wasmschedule_retempo(handle: number, now: number, tempo: number): void;
  wasmschedule_take_back(handle: number, t: number): number;
  wasmschedule_set_measure(handle: number, measure: number): void;
  wasmschedule_phase_at(handle: number, t: number): number;
  wasmschedule_beat_time(handle: number, k: number): number;
  wasmschedule_free(handle: number, mode: number): void;

  free_buffer(address: number, bytes: number, alignment: number): void;
}

// Release modes of the *_free exports.
export const RELEASE_BY_OWNER = 0;
export const RELEASE_BY_COLLECTOR = 1;
