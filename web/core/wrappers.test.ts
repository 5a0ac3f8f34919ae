// The wrapper classes over the real built module, instantiated from its
// bytes in Node.
import { readFileSync } from 'node:fs';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { beforeEach, describe, expect, it } from 'vitest';
import { instantiateCore, WasmGesture, WasmMotion, WasmSchedule, type CoreModule } from '.';

const root = new URL('../../', import.meta.url);
const bytes = readFileSync(new URL('build/core/metronome_core_bg.wasm', root));

// A fresh module for every test, which the wrappers' constructors then use.
let core: CoreModule;
beforeEach(async () => {
  core = await instantiateCore(bytes);
});

// The scripted pull shared with the native tests (core/tests/data).
interface Step {
  call: string;
  args: number[];
  code: number | null;
  values: number[]; // phase length angle bpm anchor_x anchor_y proximity sounding
  line: number;
}

function readScript(): { setup: number[]; steps: Step[] } {
  const text = readFileSync(new URL('core/tests/data/pull_script.txt', root), 'utf8');
  let setup: number[] = [];
  const steps: Step[] = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.trim();
    if (line === '' || line.startsWith('#')) return;
    const [call, ...rest] = line.split(/\s+/);
    if (call === 'new') {
      setup = rest.map(Number);
      return;
    }
    const arrow = rest.indexOf('->');
    const code = rest[arrow + 1]!;
    steps.push({
      call: call!,
      args: rest.slice(0, arrow).map(Number),
      code: code === '-' ? null : Number(code),
      values: rest.slice(arrow + 2).map(Number),
      line: i + 1,
    });
  });
  return { setup, steps };
}

function close(actual: number, expected: number): boolean {
  return Math.abs(actual - expected) <= 1e-12 * Math.max(1, Math.abs(expected));
}

describe('WasmGesture', () => {
  it('gives the scripted pull the same numbers as the native tests', () => {
    const { setup, steps } = readScript();
    expect(setup).toHaveLength(9);
    expect(steps.length).toBeGreaterThan(20);
    const g = new (WasmGesture as new (...a: number[]) => WasmGesture)(...setup);
    for (const step of steps) {
      const [x = 0, y = 0] = step.args;
      let code: number | null = null;
      switch (step.call) {
        case 'down':
          code = g.on_down(x, y);
          break;
        case 'move':
          code = g.on_move(x, y);
          break;
        case 'up':
          code = g.on_up();
          break;
        case 'start':
          g.start();
          break;
        case 'tempo':
          g.set_tempo(x);
          break;
        case 'angle':
          g.set_angle(x);
          break;
        case 'reposition':
          g.set_reposition(x !== 0);
          break;
        default:
          throw new Error(`unknown call ${step.call} on line ${step.line}`);
      }
      const [phase, length, angle, bpm, anchorX, anchorY, proximity, sounding] = step.values;
      const where = `line ${step.line}`;
      expect(code, where).toBe(step.code);
      expect(g.phase, where).toBe(phase);
      expect(g.sounding, where).toBe(sounding === 1);
      const read = [g.length, g.angle, g.bpm, g.anchor_x, g.anchor_y, g.delete_proximity];
      const want = [length!, angle!, bpm!, anchorX!, anchorY!, proximity!];
      read.forEach((value, i) => {
        expect(close(value, want[i]!), `${where}, value ${i}: ${value} vs ${want[i]}`).toBe(true);
      });
    }
    g.free();
  });
});

describe('released wrappers', () => {
  const nullObject = (owner: string) =>
    `${owner}: null object (handle 0; the object was already released)`;

  it('throw the module null-object error on every later call', () => {
    const g = new WasmGesture(200, 0, 300, 120, 60, 600, 800, 100, 16);
    const m = new WasmMotion(120, 0, 0.3);
    const s = new WasmSchedule(120, 0, 4);
    g.free();
    m.free();
    s.free();
    const calls: [string, () => unknown][] = [
      ['WasmGesture', () => g.on_move(1, 2)],
      ['WasmGesture', () => g.length],
      ['WasmGesture', () => g.sounding],
      ['WasmGesture', () => g.free()],
      ['WasmMotion', () => m.angle_at(1)],
      ['WasmSchedule', () => s.beats_until(10)],
      ['WasmSchedule', () => s.beat_duration],
      ['WasmSchedule', () => s.retempo(1, 90)],
      ['WasmSchedule', () => s.free()],
    ];
    for (const [owner, call] of calls) expect(call).toThrowError(new Error(nullObject(owner)));
    // The text is the module's own: the same one it reports for handle 0.
    expect(() => core.exports.wasmmotion_angle_at(0, 1)).toThrowError(nullObject('WasmMotion'));
  });

  it('are released by the collector when dropped without free()', async () => {
    setFlagsFromString('--expose-gc');
    const gc = runInNewContext('gc') as () => void;
    // In a fresh module new motions take fresh slots one after the other:
    // the wrappers' handles follow the first one's.
    const first = core.exports.wasmmotion_new(60, 0, 0.5) >>> 0;
    const dropped = 40;
    for (let i = 0; i < dropped; i++) new WasmMotion(60, 0, 0.25);
    const handles = Array.from({ length: dropped }, (_, i) => first + 1 + i);
    const answers = (h: number) => {
      try {
        return core.exports.wasmmotion_angle_at(h, 0) === 0.25;
      } catch {
        return false;
      }
    };
    expect(handles.every(answers)).toBe(true);
    for (let round = 0; round < 50 && handles.some(answers); round++) {
      gc();
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    expect(handles.filter(answers)).toEqual([]);
    expect(() => core.exports.wasmmotion_angle_at(handles[0]!, 0)).toThrowError(
      'WasmMotion: stale or unknown handle',
    );
    expect(core.exports.wasmmotion_angle_at(first, 0)).toBe(0.5); // never wrapped, never released
  });
});

describe('WasmSchedule', () => {
  it('hands out nothing for a bound that is not a number or infinite, and goes on', () => {
    const s = new WasmSchedule(120, 10, 4);
    expect(s.beat_duration).toBe(0.5);
    for (const bound of [NaN, Infinity, -Infinity]) expect(s.beats_until(bound)).toHaveLength(0);
    expect([...s.beats_until(10.6)]).toEqual([10, 1, 10.5, 0]);
    s.shift(1);
    expect([...s.beats_until(12.1)]).toEqual([12, 0]);
    s.free();
  });

  it('retempo brings the next beat within one beat of the new tempo, the swing without a jump', () => {
    const s = new WasmSchedule(2, 10, 4);
    expect([...s.beats_until(10.1)]).toEqual([10, 1]);
    const swing = s.phase_at(14);
    s.retempo(14, 52);
    // To 12 places: rounding only, far below anything seen or heard.
    expect(s.phase_at(14)).toBeCloseTo(swing, 12);
    // Laid from the beat at 10: 11.15, 12.31 and 13.46 are past, so 14.62.
    const beats = s.beats_until(15.8);
    expect(beats).toHaveLength(4);
    expect(beats[0]).toBeCloseTo(10 + 4 * (60 / 52), 12);
    expect(beats[2]).toBeCloseTo(10 + 5 * (60 / 52), 12);
    expect([beats[1], beats[3]]).toEqual([0, 0]);
    s.free();
  });
});

describe('module memory', () => {
  it('stays flat over thousands of create and free cycles', () => {
    const memory = core.exports.memory;
    const cycle = () => {
      const g = new WasmGesture(200, 0, 300, 120, 60, 600, 800, 100, 16);
      g.on_down(200, 300);
      g.on_move(260, 420);
      const m = new WasmMotion(g.bpm, 1, g.angle);
      const s = new WasmSchedule(g.bpm, 1, 4);
      s.beats_until(5);
      s.free();
      m.free();
      g.free();
    };
    for (let i = 0; i < 100; i++) cycle();
    const before = memory.buffer.byteLength;
    for (let i = 0; i < 20000; i++) cycle();
    expect(memory.buffer.byteLength).toBe(before);
  });

  it('keeps beats_until right after a long beat list has grown it', () => {
    const s = new WasmSchedule(300, 0, 4);
    const g = new WasmGesture(200, 0, 300, 120, 60, 600, 800, 100, 16);
    expect([...s.beats_until(0.1)]).toEqual([0, 1]);
    const before = core.exports.memory.buffer.byteLength;
    // A stall of two days: 864,000 beats, a list of more than 13 MB.
    const beats = s.beats_until(2 * 86400);
    expect(core.exports.memory.buffer.byteLength).toBeGreaterThan(before);
    expect(beats.length).toBe(2 * 863999);
    expect(beats[0]).toBe(0.2);
    expect(beats[1]).toBe(0);
    expect(beats[6]).toBe(0.2 * 4);
    expect(beats[7]).toBe(1);
    expect(beats.at(-2)).toBe(0.2 * 863999);
    expect(beats.buffer).not.toBe(core.exports.memory.buffer); // a copy
    // The views follow the grown memory: later calls and reads still work.
    expect([...s.beats_until(2 * 86400 + 0.3)]).toEqual([172800, 1, 172800.2, 0]);
    expect(s.beats_until(2 * 86400 + 0.3)).toHaveLength(0);
    expect(g.anchor_y).toBe(300);
    expect(() => new WasmMotion(60, 0, 0).free()).not.toThrow();
    s.free();
    g.free();
  });

  it('reports errors with their text after the memory has grown', () => {
    const s = new WasmSchedule(300, 0, 4);
    s.beats_until(4 * 86400);
    s.free();
    expect(() => s.shift(1)).toThrowError(
      'WasmSchedule: null object (handle 0; the object was already released)',
    );
  });
});
