// `WasmSchedule`: the beat clock of one sounding ball, an object of the
// core module behind a handle.
import { RELEASE_BY_OWNER, type CoreExports } from './exports';
import { currentCore, type CoreModule } from './module';

// What a poll without a due beat returns, most polls: shared, and frozen
// as it is shared (being empty, it has nothing to change anyway).
const NO_BEATS = Object.freeze(new Float64Array(0));

export class WasmSchedule {
  readonly #core: CoreModule;
  readonly #ex: CoreExports;
  #handle: number;

  constructor(tempo: number, start: number, measure: number) {
    this.#core = currentCore();
    this.#ex = this.#core.exports;
    this.#handle = this.#ex.wasmschedule_new(tempo, start, measure >>> 0) >>> 0;
    this.#core.schedules.register(this, this.#handle, this);
  }

  get beat_duration(): number {
    return this.#ex.wasmschedule_beat_duration(this.#handle);
  }

  // The beats before t not handed out yet, as a copy: time, accent (1 or
  // 0), time, accent, ... The module's list is returned to it at once.
  beats_until(t: number): Float64Array {
    const area = this.#ex.wasmschedule_beats_until(this.#handle, t) >>> 2;
    if (area === 0) return NO_BEATS;
    // Views are taken after the call, which may have grown the memory.
    const words = this.#core.words();
    const address = words[area]!;
    const count = words[area + 1]!;
    const first = address >>> 3;
    const beats = this.#core.doubles().slice(first, first + count);
    this.#ex.free_buffer(address, count * 8, 8);
    return beats;
  }

  shift(dt: number): void {
    this.#ex.wasmschedule_shift(this.#handle, dt);
  }

  // From the first beat not handed out yet, the ball plays at `tempo`.
  set_tempo(tempo: number): void {
    this.#ex.wasmschedule_set_tempo(this.#handle, tempo);
  }

  // From the first beat at or after t, the tempo moves by `slope` BPM a
  // beat from `tempo` towards `end` and holds there (slope 0: constant).
  change_at(t: number, tempo: number, slope = 0, end = tempo): void {
    this.#ex.wasmschedule_change_at(this.#handle, t, tempo, slope, end);
  }

  // The beat grid moves by dt seconds from the next beat on.
  retime(now: number, dt: number): void {
    this.#ex.wasmschedule_retime(this.#handle, now, dt);
  }

  // The ball plays at `tempo` at once: its next beat at most one new beat after now.
  // The beats handed out at or after t go back, to be handed out again;
  // how many went back.
  take_back(t: number): number {
    return this.#ex.wasmschedule_take_back(this.#handle, t) >>> 0;
  }

  retempo(now: number, tempo: number): void {
    this.#ex.wasmschedule_retempo(this.#handle, now, tempo);
  }

  set_measure(measure: number): void {
    this.#ex.wasmschedule_set_measure(this.#handle, measure >>> 0);
  }

  // The beat phase at time t: beat k at phase k, a real number between.
  phase_at(t: number): number {
    return this.#ex.wasmschedule_phase_at(this.#handle, t);
  }

  beat_time(k: number): number {
    return this.#ex.wasmschedule_beat_time(this.#handle, k);
  }

  /** The handle, for a motion to follow this schedule. */
  get handle(): number {
    return this.#handle;
  }

  free(): void {
    this.#ex.wasmschedule_free(this.#handle, RELEASE_BY_OWNER);
    this.#core.schedules.unregister(this);
    this.#handle = 0;
  }
}
