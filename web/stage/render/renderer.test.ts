// A frame's composition, read from the calls a frame makes on a recording
// stand-in for the canvas context.
import { describe, expect, test } from 'vitest';
import type { RenderBall, StageLayout } from '../types';
import { StageRenderer } from './renderer';

interface Call {
  op: string;
  args: unknown[];
}

// Records every method call and property write; gradients are inert and
// the transform is the identity.
function recordingContext(): { ctx: CanvasRenderingContext2D; calls: Call[] } {
  const calls: Call[] = [];
  const gradient = { addColorStop() {} };
  const state: Record<string | symbol, unknown> = {
    getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
  };
  const ctx = new Proxy(state, {
    get(target, prop) {
      if (prop in target) return target[prop];
      return (...args: unknown[]) => {
        calls.push({ op: String(prop), args });
        return String(prop).startsWith('create') ? gradient : undefined;
      };
    },
    set(target, prop, value) {
      target[prop] = value;
      calls.push({ op: '=' + String(prop), args: [value] });
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls };
}

const LAYOUT: StageLayout = {
  width: 640,
  height: 400,
  pivotY: -12,
  initialLength: 88,
  minLength: 80,
  maxLength: 300,
  deleteMargin: 56,
  ballRadius: 20,
  stopDistance: 64,
};

const ball = (seq: number, x: number, y: number, more: Partial<RenderBall> = {}): RenderBall => ({
  x,
  y,
  radius: 20,
  pivotX: x,
  pivotY: -12,
  thread: y + 12,
  notation: false,
  bpm: 90,
  pulse: 0,
  accent: false,
  deleting: false,
  tear: 0,
  material: 1,
  note: 'C4',
  materialName: 'Bell',
  seq,
  vx: 0,
  vy: 0,
  toneIndex: 10,
  showTones: false,
  ...more,
});

function frame(records: RenderBall[], showTrash = false, trashHot = false) {
  const { ctx, calls } = recordingContext();
  new StageRenderer().render(ctx, LAYOUT, records, showTrash, trashHot, 1 / 60);
  return calls;
}

const indexOf = (calls: Call[], op: string, ...args: unknown[]) =>
  calls.findIndex((c) => c.op === op && args.every((a, i) => c.args[i] === a));
// The body is the first full circle of the ball's own size at its centre.
const body = (calls: Call[], b: RenderBall) =>
  indexOf(calls, 'arc', b.x, b.y, b.radius, 0, 2 * Math.PI);
const thread = (calls: Call[], b: RenderBall) =>
  calls.findIndex((c) => c.op === 'quadraticCurveTo' && c.args[2] === b.x && c.args[3] === b.y);
// Lower half circles around a pivot: the tone arcs.
const toneArcs = (calls: Call[], b: RenderBall) =>
  calls.filter(
    (c) =>
      c.op === 'arc' && c.args[0] === b.pivotX && c.args[1] === b.pivotY && c.args[4] === Math.PI,
  ).length;

describe('a frame', () => {
  test('draws newer balls over older ones, whatever the order of the records', () => {
    // Same material and tone, overlapping.
    const older = ball(3, 300, 200);
    const newer = ball(5, 310, 200);
    for (const records of [
      [older, newer],
      [newer, older],
    ]) {
      const calls = frame(records);
      expect(body(calls, older)).toBeGreaterThan(-1);
      expect(body(calls, newer)).toBeGreaterThan(body(calls, older));
    }
  });

  test('draws every thread before any ball and every bubble after all balls', () => {
    const balls = [ball(1, 100, 150, { notation: true }), ball(2, 300, 250), ball(3, 500, 100)];
    const calls = frame(balls);
    const lastThread = Math.max(...balls.map((b) => thread(calls, b)));
    const firstBody = Math.min(...balls.map((b) => body(calls, b)));
    const lastBody = Math.max(...balls.map((b) => body(calls, b)));
    expect(lastThread).toBeLessThan(firstBody);
    expect(indexOf(calls, 'fillText', '90')).toBeGreaterThan(lastBody);
  });

  test('leaves the records as they were', () => {
    const records = [ball(9, 300, 200, { vy: 100 }), ball(2, 320, 160)];
    const copies = records.map((r) => ({ ...r }));
    frame(records);
    expect(records).toEqual(copies);
  });

  test('shows the fan of all 26 tones only for balls that ask for it', () => {
    const plain = ball(1, 150, 150);
    const shown = ball(2, 450, 150, { showTones: true });
    const calls = frame([plain, shown]);
    expect(toneArcs(calls, plain)).toBe(1);
    expect(toneArcs(calls, shown)).toBe(26);
  });

  test('draws a torn thread, not reaching the ball, once the tear passes 0.01', () => {
    const whole = ball(1, 300, 200, { tear: 0.01 });
    const torn = ball(2, 300, 200, { tear: 0.011 });
    expect(thread(frame([whole]), whole)).toBeGreaterThan(-1);
    const calls = frame([torn]);
    expect(thread(calls, torn)).toBe(-1);
    expect(calls.filter((c) => c.op === 'quadraticCurveTo')).toHaveLength(6);
  });

  test.each([
    [false, false, 0],
    [true, false, 1],
    [true, true, 2],
  ])(
    'with showTrash %s and trashHot %s the delete zone is drawn %d px wide',
    (show, hot, width) => {
      const calls = frame([ball(1, 300, 200)], show, hot);
      expect(indexOf(calls, 'fillText', 'Delete') > -1).toBe(show);
      const widths = calls.filter((c) => c.op === '=lineWidth').map((c) => c.args[0]);
      if (width) expect(widths[0]).toBe(width);
    },
  );
});

describe('the renderer between frames', () => {
  test('keeps contact strengths and its clock until reset', () => {
    const { ctx } = recordingContext();
    const renderer = new StageRenderer();
    const lower = ball(4, 300, 200);
    const upper = ball(8, 310, 166);
    const strengths: number[] = [];
    for (let f = 0; f < 5; f++) {
      renderer.render(ctx, LAYOUT, [upper, lower], false, false, 0.02);
      strengths.push(renderer.contactStrength.get('4:8')!);
    }
    expect([...renderer.contactStrength.keys()]).toEqual(['4:8']);
    expect(strengths).toEqual([...strengths].sort((a, b) => a - b));
    expect(new Set(strengths).size).toBe(5);
    expect(renderer.animTime).toBeCloseTo(0.1, 12);
    renderer.reset();
    expect(renderer.contactStrength.size).toBe(0);
    expect(renderer.animTime).toBe(0);
  });
});
