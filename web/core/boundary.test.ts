// The built module's boundary as the front-end meets it: exactly the
// agreed imports and exports, and the raw result-area protocol of
// wasmschedule_beats_until.
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { WasmGesture, WasmMotion, WasmSchedule } from '.';

const WASM = new URL('../../build/core/metronome_core_bg.wasm', import.meta.url);
const bytes = readFileSync(WASM);

describe('metronome_core boundary', () => {
  const module = new WebAssembly.Module(bytes);

  it('imports only throw_error from env', () => {
    expect(WebAssembly.Module.imports(module)).toEqual([
      { module: 'env', name: 'throw_error', kind: 'function' },
    ]);
  });

  it('exports the three classes, free_buffer and the memory, nothing else', () => {
    const exports = WebAssembly.Module.exports(module)
      .map((e) => `${e.name}:${e.kind}`)
      .sort();
    const functions = [
      'wasmgesture_new',
      'wasmgesture_on_down',
      'wasmgesture_on_move',
      'wasmgesture_on_up',
      'wasmgesture_start',
      'wasmgesture_set_tempo',
      'wasmgesture_set_angle',
      'wasmgesture_set_reposition',
      'wasmgesture_anchor_x',
      'wasmgesture_anchor_y',
      'wasmgesture_length',
      'wasmgesture_angle',
      'wasmgesture_bpm',
      'wasmgesture_delete_proximity',
      'wasmgesture_phase',
      'wasmgesture_sounding',
      'wasmgesture_free',
      'wasmmotion_new',
      'wasmmotion_angle_at',
      'wasmmotion_follow',
      'wasmmotion_shift',
      'wasmmotion_free',
      'wasmschedule_new',
      'wasmschedule_beat_duration',
      'wasmschedule_beats_until',
      'wasmschedule_shift',
      'wasmschedule_set_tempo',
      'wasmschedule_change_at',
      'wasmschedule_retime',
      'wasmschedule_retempo',
      'wasmschedule_take_back',
      'wasmschedule_set_measure',
      'wasmschedule_phase_at',
      'wasmschedule_beat_time',
      'wasmschedule_free',
      'free_buffer',
    ];
    expect(exports).toEqual([...functions.map((f) => `${f}:function`), 'memory:memory'].sort());
  });

  it('passes values with the agreed types and arities', async () => {
    const errors: string[] = [];
    let memory: WebAssembly.Memory | null = null;
    const { instance } = await WebAssembly.instantiate(bytes, {
      env: {
        throw_error(address: number, length: number) {
          errors.push(new TextDecoder().decode(new Uint8Array(memory!.buffer, address, length)));
        },
      },
    });
    const ex = instance.exports as Record<string, (...args: number[]) => number>;
    memory = instance.exports.memory as WebAssembly.Memory;
    const arity = (name: string) => (instance.exports[name] as (...a: number[]) => number).length;
    expect(arity('wasmgesture_new')).toBe(9);
    expect(arity('wasmschedule_beats_until')).toBe(2);
    expect(arity('free_buffer')).toBe(3);
    expect(arity('wasmgesture_free')).toBe(2);

    // A schedule from start 10 at 120 BPM, bars of 3.
    const s = ex.wasmschedule_new!(120, 10, 3) >>> 0;
    expect(s).not.toBe(0);
    const area = ex.wasmschedule_beats_until!(s, 11.2) >>> 0;
    const words = new Uint32Array(memory.buffer, area, 2);
    const [address, count] = [words[0]!, words[1]!];
    expect(count).toBe(6);
    expect([...new Float64Array(memory.buffer, address, count)]).toEqual([10, 1, 10.5, 0, 11, 0]);
    ex.free_buffer!(address, count * 8, 8);
    // Returning the same list twice is refused, not a corrupted heap.
    ex.free_buffer!(address, count * 8, 8);
    expect(errors).toEqual(['free_buffer: not a live list of that address and byte size']);

    // No beat due: no result area and nothing to return.
    expect(ex.wasmschedule_beats_until!(s, 11.2)).toBe(0);
    // Booleans come back as 0 or 1, whatever nonzero value went in.
    const g = ex.wasmgesture_new!(200, 0, 300, 120, 60, 600, 800, 100, 16) >>> 0;
    ex.wasmgesture_set_reposition!(g, 42);
    ex.wasmgesture_start!(g);
    expect(ex.wasmgesture_sounding!(g)).toBe(1);
  });
});

describe('wrappers before the module is loaded', () => {
  it('refuse construction, pointing at initCore', () => {
    // No module has been instantiated in this file.
    expect(() => new WasmGesture(200, 0, 300, 120, 60, 600, 800, 100, 16)).toThrow(
      'metronome core not loaded: await initCore() first',
    );
    expect(() => new WasmMotion(60, 0, 0)).toThrow('await initCore() first');
    expect(() => new WasmSchedule(60, 0, 4)).toThrow('await initCore() first');
  });
});
