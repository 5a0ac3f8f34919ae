// `WasmMotion`: the swing angle of a sounding ball over time, an object of
// the core module behind a handle.
import { RELEASE_BY_OWNER, type CoreExports } from './exports';
import { currentCore, type CoreModule } from './module';
import type { WasmSchedule } from './schedule';

export class WasmMotion {
  readonly #core: CoreModule;
  readonly #ex: CoreExports;
  #handle: number;

  constructor(tempo: number, start: number, homeAngle: number) {
    this.#core = currentCore();
    this.#ex = this.#core.exports;
    this.#handle = this.#ex.wasmmotion_new(tempo, start, homeAngle) >>> 0;
    this.#core.motions.register(this, this.#handle, this);
  }

  angle_at(t: number): number {
    return this.#ex.wasmmotion_angle_at(this.#handle, t);
  }

  // Takes the schedule's beat clock after a change of it, easing the swing
  // to `homeAngle` from `now` on.
  follow(schedule: WasmSchedule, homeAngle: number, now: number): void {
    this.#ex.wasmmotion_follow(this.#handle, schedule.handle, homeAngle, now);
  }

  shift(dt: number): void {
    this.#ex.wasmmotion_shift(this.#handle, dt);
  }

  free(): void {
    this.#ex.wasmmotion_free(this.#handle, RELEASE_BY_OWNER);
    this.#core.motions.unregister(this);
    this.#handle = 0;
  }
}
