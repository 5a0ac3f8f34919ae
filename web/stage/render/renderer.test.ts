// A frame's composition, read from the calls a frame makes on a recording
// stand-in for the canvas context.
import { describe, expect, test } from 'vitest';
import type { RenderBall, StageLayout } from '../types';
import { BUBBLE_HEIGHT, BUBBLE_WIDTH } from './bubble';
import { StageRenderer } from './renderer';
import { lengthFromToneIndex } from '../scales';
import { LABEL_ANGLE } from './tone-arcs';

interface Call {
  op: string;
  args: unknown[];
}

// A bitmap's stand-in: its size and what it is.
interface FakeCanvas {
  width: number;
  height: number;
  tag: string;
}

// Records every method call and property write; gradients are inert and
// the transform is the one last set (the identity at first).
function recordingContext(canvas: FakeCanvas): { ctx: CanvasRenderingContext2D; calls: Call[] } {
  const calls: Call[] = [];
  const gradient = { addColorStop() {} };
  let transform = { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 };
  const state: Record<string | symbol, unknown> = {
    canvas,
    getTransform: () => ({ ...transform }),
    setTransform: (...args: unknown[]) => {
      calls.push({ op: 'setTransform', args });
      const [a, b, c, d, e, f] = args as number[];
      transform =
        typeof args[0] === 'object'
          ? { ...(args[0] as typeof transform) }
          : { a: a!, b: b!, c: c!, d: d!, e: e!, f: f! };
    },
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

// A renderer whose bitmaps record too: the still layer's calls, and every
// sprite's canvas by what it shows.
function recordingRenderer() {
  const surfaces: { canvas: FakeCanvas; calls: Call[] }[] = [];
  const renderer = new StageRenderer((width, height, opaque) => {
    const canvas = { width, height, tag: opaque ? 'still' : 'sprite' };
    const { ctx, calls } = recordingContext(canvas);
    surfaces.push({ canvas, calls });
    return { canvas: canvas as unknown as HTMLCanvasElement, ctx };
  });
  const stillCalls = () => surfaces.filter((s) => s.canvas.tag === 'still').flatMap((s) => s.calls);
  return { renderer, surfaces, stillCalls };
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
  focused: false,
  dim: false,
  ...more,
});

const STAGE: FakeCanvas = { width: 640, height: 400, tag: 'stage' };

function frame(records: RenderBall[], showTrash = false, trashHot = false) {
  const { ctx, calls } = recordingContext({ ...STAGE });
  const { renderer, surfaces, stillCalls } = recordingRenderer();
  renderer.render(ctx, LAYOUT, records, showTrash, trashHot, 1 / 60);
  return { calls, still: stillCalls(), surfaces };
}

const indexOf = (calls: Call[], op: string, ...args: unknown[]) =>
  calls.findIndex((c) => c.op === op && args.every((a, i) => c.args[i] === a));
// A sprite copied onto the stage: its canvas's centre lands on the point.
const blitAt = (calls: Call[], x: number, y: number) =>
  calls.findIndex((c) => {
    if (c.op !== 'drawImage' || c.args.length !== 3) return false;
    const canvas = c.args[0] as FakeCanvas;
    return (
      (c.args[1] as number) + canvas.width / 2 === x &&
      (c.args[2] as number) + canvas.height / 2 === y
    );
  });
const body = (calls: Call[], b: RenderBall) => blitAt(calls, b.x, b.y);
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
      const { calls } = frame(records);
      expect(body(calls, older)).toBeGreaterThan(-1);
      expect(body(calls, newer)).toBeGreaterThan(body(calls, older));
    }
  });

  test('draws every thread before any ball and every bubble after all balls', () => {
    const balls = [ball(1, 100, 150, { notation: true }), ball(2, 300, 250), ball(3, 500, 100)];
    const { calls, surfaces } = frame(balls);
    const lastThread = Math.max(...balls.map((b) => thread(calls, b)));
    const firstBody = Math.min(...balls.map((b) => body(calls, b)));
    const lastBody = Math.max(...balls.map((b) => body(calls, b)));
    expect(firstBody).toBeGreaterThan(-1);
    expect(lastThread).toBeLessThan(firstBody);
    const bubble = surfaces.find((s) => indexOf(s.calls, 'fillText', '90') > -1)!;
    const bubbleAt = calls.findIndex((c) => c.op === 'drawImage' && c.args[0] === bubble.canvas);
    expect(bubbleAt).toBeGreaterThan(lastBody);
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
    const { still } = frame([plain, shown]);
    expect(toneArcs(still, plain)).toBe(1);
    expect(toneArcs(still, shown)).toBe(26);
  });

  test('draws a torn thread, not reaching the ball, once the tear passes 0.01', () => {
    const whole = ball(1, 300, 200, { tear: 0.01 });
    const torn = ball(2, 300, 200, { tear: 0.011 });
    expect(thread(frame([whole]).calls, whole)).toBeGreaterThan(-1);
    const { calls } = frame([torn]);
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
      const { still } = frame([ball(1, 300, 200)], show, hot);
      expect(indexOf(still, 'fillText', 'Delete') > -1).toBe(show);
      const widths = still.filter((c) => c.op === '=lineWidth').map((c) => c.args[0]);
      if (width) expect(widths[0]).toBe(width);
    },
  );
});

describe('the renderer between frames', () => {
  test('keeps contact strengths and its clock until reset', () => {
    const { ctx } = recordingContext({ ...STAGE });
    const { renderer } = recordingRenderer();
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

describe('drawing only what changed', () => {
  // Renders a sequence of frames on one stage canvas; returns each
  // frame's calls on the stage and on the still layer.
  function frames(sequence: RenderBall[][], showTrash: boolean[] = []) {
    const { ctx, calls } = recordingContext({ ...STAGE });
    const { renderer, stillCalls } = recordingRenderer();
    const out: { stage: Call[]; still: Call[] }[] = [];
    let stillSeen = 0;
    sequence.forEach((records, k) => {
      const stageSeen = calls.length;
      renderer.render(ctx, LAYOUT, records, showTrash[k] ?? false, false, 1 / 60);
      const still = stillCalls();
      out.push({ stage: calls.slice(stageSeen), still: still.slice(stillSeen) });
      stillSeen = still.length;
    });
    return { out, renderer };
  }
  // The rectangles a frame clipped to, in device pixels.
  const clipRects = (calls: Call[]) =>
    calls.filter((c) => c.op === 'rect').map((c) => c.args as number[]);
  const covers = (rects: number[][], x: number, y: number) =>
    rects.some(([x0, y0, w, h]) => x >= x0! && x < x0! + w! && y >= y0! && y < y0! + h!);

  test('a frame in which nothing changed draws nothing at all', () => {
    const scene = [ball(1, 200, 200, { notation: true, pulse: 0.5 }), ball(2, 400, 150)];
    const { out } = frames([scene, scene.map((b) => ({ ...b }))]);
    expect(out[0]!.stage.length).toBeGreaterThan(0);
    expect(out[1]!.stage.filter((c) => c.op !== 'getTransform')).toEqual([]);
  });

  test('a moved ball repaints where it was and where it is, and nothing far from it', () => {
    const far = ball(2, 560, 120);
    const { out } = frames([
      [ball(1, 200, 200), far],
      [ball(1, 230, 210, { pivotX: 200 }), far],
    ]);
    const rects = clipRects(out[1]!.stage);
    expect(rects.length).toBeGreaterThan(0);
    for (const [x, y] of [
      [200, 200], // old centre
      [230, 210], // new centre
      [200 + 19, 200], // old edge
      [230 - 19, 210], // new edge
      [215, 100], // the thread on its way up to the pivot
    ]) {
      expect(covers(rects, x!, y!), `${x}, ${y}`).toBe(true);
    }
    expect(covers(rects, 560, 120)).toBe(false);
    // The still layer is copied back, not drawn again.
    expect(out[1]!.still).toEqual([]);
    expect(out[1]!.stage.some((c) => c.op === 'drawImage')).toBe(true);
  });

  test('a tone label moves off a ball that comes to rest on it, and stays put while nothing else moves', () => {
    const still = ball(1, 200, 200);
    const [ux, uy] = [
      200 +
        Math.cos(LABEL_ANGLE) *
          lengthFromToneIndex(still.toneIndex, LAYOUT.minLength, LAYOUT.maxLength),
      -12 +
        Math.sin(LABEL_ANGLE) *
          lengthFromToneIndex(still.toneIndex, LAYOUT.minLength, LAYOUT.maxLength),
    ];
    // The second ball hangs from a pivot right above the label; it swings,
    // then is pulled up onto the label and held there.
    const hanging = ball(2, ux, uy + 150, { note: 'E5' });
    const swinging = { ...hanging, x: ux + 40, vx: 80 };
    const resting = { ...hanging, y: uy };
    const { out } = frames([
      [still, hanging],
      [still, swinging],
      [still, resting],
      [still, resting],
    ]);
    const labelAt = (calls: Call[]) =>
      calls.filter((c) => c.op === 'fillText' && c.args[0] === 'C4').map((c) => c.args.slice(1));
    expect(labelAt(out[0]!.still)).toEqual([[ux, uy]]);
    // A ball swinging leaves the labels where they are.
    expect(out[1]!.still).toEqual([]);
    const [moved] = labelAt(out[2]!.still) as [number, number][];
    expect(Math.hypot(moved![0] - ux, moved![1] - uy)).toBeGreaterThan(resting.radius);
    expect(out[3]!.still).toEqual([]);
  });

  test('a ball dimmed by a random silence is drawn faint, and whole again after it', () => {
    const plain = ball(1, 200, 200);
    const far = ball(2, 560, 120);
    const { out } = frames([
      [plain, far],
      [{ ...plain, dim: true }, far],
      [plain, far],
    ]);
    // The alpha in force at every copy of a sprite and every stroke or fill.
    const alphas = (calls: Call[]) => {
      let alpha = 1;
      const seen: number[] = [];
      for (const c of calls) {
        if (c.op === '=globalAlpha') alpha = c.args[0] as number;
        else if (['drawImage', 'stroke', 'fill'].includes(c.op)) seen.push(alpha);
      }
      return { seen, after: alpha };
    };
    const dimmed = alphas(out[1]!.stage);
    // Thread, shadow and body drawn faint, and the alpha put back after.
    expect(dimmed.seen.filter((a) => a === 0.12).length).toBeGreaterThanOrEqual(3);
    expect(dimmed.after).toBe(1);
    for (const k of [0, 2]) expect(alphas(out[k]!.stage).seen).not.toContain(0.12);
  });

  // The web engine repaints the page over the bounds of everything a frame
  // drew on the canvas, clip or no clip: one copy far from the moved ball
  // (a corner pixel, say) would send the whole window to the screen.
  test.each([
    ['in the middle of the stage', 200, 200, 230, 210, false],
    ['pulled into the bottom right corner', 600, 380, 628, 392, true],
  ])(
    'a ball moved %s: the still layer is copied only where it reaches',
    (_, x0, y0, x1, y1, corner) => {
      const far = ball(2, 320, 120);
      const { out } = frames([
        [ball(1, x0, y0, { pivotX: x0 }), far],
        [ball(1, x1, y1, { pivotX: x0 }), far],
      ]);
      const copies = out[1]!.stage
        .filter((c) => c.op === 'drawImage' && (c.args[0] as FakeCanvas).tag === 'still')
        .map((c) => c.args.slice(5) as number[]);
      expect(copies.length).toBeGreaterThan(0);
      // The thread, shadow and body of the ball, where it was and is.
      for (const [dx, dy, w, h] of copies) {
        expect(dx! + w!).toBeGreaterThan(Math.min(x0, x1) - 40);
        expect(dx!).toBeLessThan(Math.max(x0, x1) + 40);
        expect(dy! + h!).toBeGreaterThan(-12);
        expect(dy!).toBeLessThan(Math.max(y0, y1) + 40);
      }
      // The corner pixel under the ball is repainted with it.
      expect(covers(copies, 639, 399)).toBe(corner);
      expect(covers(copies, 0, 0)).toBe(false);
    },
  );

  // The box the web engine takes as changed after a frame, as it counts
  // it: the bounds of everything drawn, in device pixels, clip or no clip.
  function drawnBounds(calls: Call[]): number[] | null {
    let t = { a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 };
    let lineWidth = 1;
    let path: number[] | null = null;
    let box: number[] | null = null;
    const grow = (b: number[] | null, q: number[]) =>
      b
        ? [
            Math.min(b[0]!, q[0]!),
            Math.min(b[1]!, q[1]!),
            Math.max(b[2]!, q[2]!),
            Math.max(b[3]!, q[3]!),
          ]
        : q;
    const at = (x: number, y: number) => {
      const px = t.a * x + t.c * y + t.e;
      const py = t.b * x + t.d * y + t.f;
      return [px, py, px, py];
    };
    const point = (x: number, y: number) => (path = grow(path, at(x, y)));
    const unite = (b: number[] | null, pad: number) => {
      if (b) box = grow(box, [b[0]! - pad, b[1]! - pad, b[2]! + pad, b[3]! + pad]);
    };
    const area = (x: number, y: number, w: number, h: number) =>
      unite(grow(at(x, y), at(x + w, y + h)), 0);
    for (const { op, args } of calls) {
      const n = args as number[];
      if (op === 'setTransform') {
        t =
          typeof args[0] === 'object'
            ? { ...(args[0] as typeof t) }
            : { a: n[0]!, b: n[1]!, c: n[2]!, d: n[3]!, e: n[4]!, f: n[5]! };
      } else if (op === '=lineWidth') lineWidth = n[0]!;
      else if (op === 'beginPath') path = null;
      else if (['moveTo', 'lineTo', 'quadraticCurveTo', 'bezierCurveTo', 'arcTo'].includes(op)) {
        for (let k = 0; k + 1 < n.length; k += 2) point(n[k]!, n[k + 1]!);
      } else if (op === 'rect') {
        point(n[0]!, n[1]!);
        point(n[0]! + n[2]!, n[1]! + n[3]!);
      } else if (op === 'arc' || op === 'ellipse') {
        const r = op === 'arc' ? n[2]! : Math.max(n[2]!, n[3]!);
        point(n[0]! - r, n[1]! - r);
        point(n[0]! + r, n[1]! + r);
      } else if (op === 'fill') unite(path, 0);
      else if (op === 'stroke') unite(path, (lineWidth * t.a) / 2);
      else if (op === 'fillRect') area(n[0]!, n[1]!, n[2]!, n[3]!);
      else if (op === 'drawImage') {
        const image = args[0] as FakeCanvas;
        if (args.length === 3) area(n[1]!, n[2]!, image.width, image.height);
        else if (args.length === 5) area(n[1]!, n[2]!, n[3]!, n[4]!);
        else area(n[5]!, n[6]!, n[7]!, n[8]!);
      }
    }
    return box;
  }

  // Balls standing round the one that swings; what a frame hands on must
  // stay off them, or the page is painted again (and sent to the screen)
  // over balls that did not move.
  test.each([
    ['a ball swinging', {}, {}],
    ['a ball swinging with its bubble', { notation: true }, { notation: true }],
    ['a ball swinging onto its beat', {}, { pulse: 0.9, accent: true }],
    ['a ball far out on a slanting thread', { pivotX: 160 }, { pivotX: 160 }],
  ])('%s: the area the frame hands on holds it and no standing ball', (_, before, after) => {
    const standing = [ball(2, 80, 300), ball(3, 560, 120), ball(4, 480, 350)];
    const was = ball(1, 230, 250, { pivotX: 240, ...before });
    const is = ball(1, 238, 251, { pivotX: 240, ...after });
    const { out } = frames([
      [was, ...standing],
      [is, ...standing],
    ]);
    const box = drawnBounds(out[1]!.stage)!;
    expect(box).not.toBeNull();
    // What the ball reaches, where it was and is: its shadow and pulse ring
    // lie within two radii of its centre (and two pixels of anti-aliasing),
    // its bubble beside it.
    const reach = 2 * 20 + 2 + (is.notation ? BUBBLE_WIDTH : 0);
    const drop = 2 * 20 + 2 + (is.notation ? BUBBLE_HEIGHT : 0);
    const [x0, y0, x1, y1] = box;
    expect(x0).toBeGreaterThanOrEqual(Math.min(was.x, was.pivotX) - reach);
    expect(x1).toBeLessThanOrEqual(Math.max(is.x, is.pivotX) + reach);
    expect(y0).toBeGreaterThanOrEqual(was.pivotY - 6);
    expect(y1).toBeLessThanOrEqual(is.y + drop);
    for (const s of standing) {
      const off = s.x + 20 < x0! || s.x - 20 > x1! || s.y + 20 < y0! || s.y - 20 > y1!;
      expect(off, `ball at ${s.x}, ${s.y}`).toBe(true);
    }
  });

  test('a focus ring coming and going repaints around its ball only', () => {
    const plain = ball(1, 200, 200);
    const far = ball(2, 560, 120);
    const { out } = frames([
      [plain, far],
      [{ ...plain, focused: true }, far],
      [plain, far],
    ]);
    // The ring comes from a sprite a little wider than the ring (radius 20
    // + 7 + a halo of 2.5, and 2 pixels of edge each side), copied onto the
    // ball's centre.
    const rings = (calls: Call[]) =>
      calls.filter((c) => c.op === 'drawImage' && (c.args[0] as FakeCanvas).width === 64);
    expect(rings(out[0]!.stage)).toEqual([]);
    expect(rings(out[1]!.stage).map((c) => c.args.slice(1))).toEqual([[200 - 32, 200 - 32]]);
    expect(rings(out[2]!.stage)).toEqual([]);
    for (const k of [1, 2]) {
      const rects = clipRects(out[k]!.stage);
      // The outer edge of the ring's dark halo, left, right, above and below.
      for (const [x, y] of [
        [170, 200],
        [229, 200],
        [200, 171],
        [200, 229],
      ]) {
        expect(covers(rects, x!, y!), `frame ${k} at ${x}, ${y}`).toBe(true);
      }
      expect(covers(rects, 560, 120)).toBe(false);
      expect(out[k]!.still).toEqual([]);
    }
  });

  test.each([
    ['a new tone for a ball', { toneIndex: 12, note: 'D4' }, false],
    ['the tone fan shown', { showTones: true }, false],
    ['a pivot moved', { pivotX: 220 }, false],
    ['the delete zone shown', {}, true],
  ])('%s redraws the still layer and the whole stage', (_, change, trash) => {
    const first = ball(1, 200, 200);
    const { out } = frames([[first], [{ ...first, ...change }]], [false, trash]);
    expect(out[1]!.still.length).toBeGreaterThan(0);
    // Whole: no clip, one copy of the full canvas.
    expect(clipRects(out[1]!.stage)).toEqual([]);
    const copy = out[1]!.stage.find((c) => c.op === 'drawImage')!;
    expect(copy.args.slice(1)).toEqual([0, 0, 640, 400, 0, 0, 640, 400]);
  });

  test('contact shading that settles stops the animation; a torn thread keeps it going', () => {
    const lower = ball(4, 300, 200);
    const upper = ball(8, 310, 166);
    const { renderer } = frames(Array.from({ length: 2 }, () => [upper, lower]));
    expect(renderer.animating).toBe(true);
    const settled = frames(Array.from({ length: 600 }, () => [upper, lower])).renderer;
    expect(settled.animating).toBe(false);
    expect(settled.contactStrength.size).toBe(1);
    const torn = frames(Array.from({ length: 600 }, () => [ball(1, 300, 200, { tear: 0.4 })]));
    expect(torn.renderer.animating).toBe(true);
  });
});

test('letting the bitmaps go while the stage is still: the next frame draws them again, whole', () => {
  const { ctx, calls } = recordingContext({ ...STAGE });
  const { renderer, surfaces } = recordingRenderer();
  const scene = [ball(1, 200, 200, { notation: true }), ball(2, 400, 150)];
  renderer.render(ctx, LAYOUT, scene, false, false, 1 / 60);
  const made = surfaces.length;
  renderer.releaseCaches();
  // Every bitmap given back: no pixels left.
  expect(surfaces.every((s) => s.canvas.width * s.canvas.height === 0)).toBe(true);
  const seen = calls.length;
  renderer.render(ctx, LAYOUT, scene, false, false, 1 / 60);
  const next = calls.slice(seen);
  expect(surfaces.length).toBe(2 * made);
  const copy = next.find((c) => c.op === 'drawImage')!;
  expect(copy.args.slice(1)).toEqual([0, 0, 640, 400, 0, 0, 640, 400]);
});
