// One instantiated core module: its exports, views of its memory, and the
// finalization registries that release the objects of wrappers collected
// without `free()`.
import { RELEASE_BY_COLLECTOR, type CoreExports } from './exports';

const utf8 = new TextDecoder('utf-8');

function collector(release: (handle: number, mode: number) => void): FinalizationRegistry<number> {
  return new FinalizationRegistry<number>((handle) => {
    try {
      release(handle, RELEASE_BY_COLLECTOR);
    } catch {
      // Nothing to tell the user, and nothing a finalizer could do about it.
    }
  });
}

export class CoreModule {
  readonly exports: CoreExports;
  readonly gestures: FinalizationRegistry<number>;
  readonly motions: FinalizationRegistry<number>;
  readonly schedules: FinalizationRegistry<number>;
  #words = new Uint32Array(0);
  #doubles = new Float64Array(0);
  #bytes = new Uint8Array(0);

  constructor(exports: CoreExports) {
    this.exports = exports;
    this.gestures = collector(exports.wasmgesture_free);
    this.motions = collector(exports.wasmmotion_free);
    this.schedules = collector(exports.wasmschedule_free);
  }

  // Growing the memory detaches its old buffer, which empties every view of
  // it; the views are then made anew over the grown memory.
  #views(): void {
    if (this.#bytes.length !== 0) return;
    const buffer = this.exports.memory.buffer;
    this.#words = new Uint32Array(buffer);
    this.#doubles = new Float64Array(buffer);
    this.#bytes = new Uint8Array(buffer);
  }

  words(): Uint32Array {
    this.#views();
    return this.#words;
  }

  doubles(): Float64Array {
    this.#views();
    return this.#doubles;
  }

  text(address: number, length: number): string {
    this.#views();
    return utf8.decode(this.#bytes.subarray(address, address + length));
  }
}

// The module the wrappers' constructors use, set by the loader.
let current: CoreModule | null = null;

export function setCurrentCore(core: CoreModule): void {
  current = core;
}

export function currentCore(): CoreModule {
  if (current === null) throw new Error('metronome core not loaded: await initCore() first');
  return current;
}
