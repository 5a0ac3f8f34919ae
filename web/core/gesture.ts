// `WasmGesture`: the pull gesture of one ball, an object of the core
// module behind a handle. The getters read the core's values at each read.
import { RELEASE_BY_OWNER, type CoreExports } from './exports';
import { currentCore, type CoreModule } from './module';

export class WasmGesture {
  readonly #core: CoreModule;
  readonly #ex: CoreExports;
  // 0 once released: every later call then gets the module's null-object error.
  #handle: number;

  constructor(
    pivotX: number,
    pivotY: number,
    length: number,
    stopDistance: number,
    minLength: number,
    maxLength: number,
    height: number,
    deleteMargin: number,
    grabSlop: number,
  ) {
    this.#core = currentCore();
    this.#ex = this.#core.exports;
    this.#handle =
      this.#ex.wasmgesture_new(
        pivotX,
        pivotY,
        length,
        stopDistance,
        minLength,
        maxLength,
        height,
        deleteMargin,
        grabSlop,
      ) >>> 0;
    this.#core.gestures.register(this, this.#handle, this);
  }

  on_down(x: number, y: number): number {
    return this.#ex.wasmgesture_on_down(this.#handle, x, y);
  }

  on_move(x: number, y: number): number {
    return this.#ex.wasmgesture_on_move(this.#handle, x, y);
  }

  on_up(): number {
    return this.#ex.wasmgesture_on_up(this.#handle);
  }

  start(): void {
    this.#ex.wasmgesture_start(this.#handle);
  }

  set_tempo(tempo: number): void {
    this.#ex.wasmgesture_set_tempo(this.#handle, tempo);
  }

  set_angle(angle: number): void {
    this.#ex.wasmgesture_set_angle(this.#handle, angle);
  }

  set_reposition(flag: boolean): void {
    this.#ex.wasmgesture_set_reposition(this.#handle, flag ? 1 : 0);
  }

  get anchor_x(): number {
    return this.#ex.wasmgesture_anchor_x(this.#handle);
  }

  get anchor_y(): number {
    return this.#ex.wasmgesture_anchor_y(this.#handle);
  }

  get length(): number {
    return this.#ex.wasmgesture_length(this.#handle);
  }

  get angle(): number {
    return this.#ex.wasmgesture_angle(this.#handle);
  }

  get bpm(): number {
    return this.#ex.wasmgesture_bpm(this.#handle);
  }

  get delete_proximity(): number {
    return this.#ex.wasmgesture_delete_proximity(this.#handle);
  }

  get phase(): number {
    return this.#ex.wasmgesture_phase(this.#handle);
  }

  get sounding(): boolean {
    return this.#ex.wasmgesture_sounding(this.#handle) !== 0;
  }

  // Releases the core object; the wrapper is dead afterwards.
  free(): void {
    this.#ex.wasmgesture_free(this.#handle, RELEASE_BY_OWNER);
    this.#core.gestures.unregister(this);
    this.#handle = 0;
  }
}
