// The stage renderer in Chromium: fixed scenes drawn by renderStage into a
// 640×400 canvas at device pixel ratio 1 and compared with the reference
// images in render-references/. UPDATE_REFERENCES=1 rewrites the references
// from the current drawing (look at each one before committing it).
import { beforeAll, describe, expect, test } from 'vitest';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import type { RenderBall, StageLayout } from '../../web/stage/types';
import { initialBallRadius, makeLayout } from '../../web/stage/layout';
import { lengthFromToneIndex, toneIndexFromLength } from '../../web/stage/scales';
import { materialName, noteName } from '../../web/texts/i18n';
import { importModules } from '../support/inpage';
import { useDevSite } from '../support/suite';

const REFERENCES = fileURLToPath(new URL('./render-references/', import.meta.url));
const UPDATE = process.env.UPDATE_REFERENCES === '1';
// Another build of the rasteriser may round gradients and glyph edges a
// little differently: a few levels per channel, and a few stray pixels. A
// real regression changes more: a lost note label alone is some 40 pixels.
const CHANNEL_TOLERANCE = 4;
const MAX_DIFFERING_PIXELS = 16;

const W = 640;
const H = 400;
const R = initialBallRadius(W, H);
const LAYOUT = makeLayout(W, H, R);

const lengthOfTone = (tone: number) =>
  lengthFromToneIndex(tone, LAYOUT.minLength, LAYOUT.maxLength);

// A ball hanging from pivotX on a thread, at rest unless placed elsewhere.
function ball(seq: number, pivotX: number, thread: number, more: Partial<RenderBall> = {}) {
  const toneIndex =
    more.toneIndex ?? toneIndexFromLength(thread, LAYOUT.minLength, LAYOUT.maxLength);
  const material = more.material ?? 1;
  const record: RenderBall = {
    x: pivotX,
    y: LAYOUT.pivotY + thread,
    radius: R,
    pivotX,
    pivotY: LAYOUT.pivotY,
    thread,
    notation: false,
    bpm: 60,
    pulse: 0,
    accent: false,
    deleting: false,
    tear: 0,
    material,
    note: noteName(toneIndex),
    materialName: materialName(material),
    seq,
    vx: 0,
    vy: 0,
    toneIndex,
    showTones: false,
    focused: false,
    dim: false,
    ...more,
  };
  return record;
}

interface Scene {
  records: RenderBall[];
  frames: number;
  dt: number;
  showTrash: boolean;
  trashHot: boolean;
}

const scene = (records: RenderBall[], more: Partial<Scene> = {}): Scene => ({
  records,
  frames: 1,
  dt: 1 / 60,
  showTrash: false,
  trashHot: false,
  ...more,
});

// Left: touching (centres 40 px apart). Right: pushed into each other, the
// upper one still moving down; the lower one (seq 4) is drawn on top and
// shaded. Listed out of seq order on purpose.
const CONTACT = [
  ball(4, 452, 196, { material: 9 }),
  ball(3, 444, 180, { material: 5, vy: 150 }),
  ball(2, 204, 194, { material: 0 }),
  ball(1, 180, 162, { material: 4 }),
];

const SCENES: Record<string, Scene> = {
  'lone-ball': scene([ball(1, 320, 88)]),
  // Two rows of six, materials 0..11, far enough apart not to touch.
  materials: scene(
    Array.from({ length: 12 }, (_, m) =>
      m < 6
        ? ball(m + 1, 60 + 100 * m, 120, { material: m })
        : ball(m + 1, 110 + 100 * (m - 6), 250, { material: m }),
    ),
  ),
  // Pulled into the delete zone, moving: torn thread, fan of tones, red.
  'held-deleting': scene(
    [
      ball(7, 300, 200, {
        x: 390,
        y: 304,
        tear: 0.5,
        deleting: true,
        showTones: true,
        material: 3,
        vx: 240,
        vy: 120,
      }),
      ball(2, 120, 150, { material: 8 }),
    ],
    { showTrash: true, trashHot: true, frames: 20 },
  ),
  // The right-hand bubble opens leftward; the left one (from the show-tempo
  // setting, so without the fan) opens rightward. A pulled ball shows a
  // whole tempo; a tempo stored with a fraction shows its tenth, 72.5.
  bubbles: scene([
    ball(1, 600, 150, { notation: true, showTones: true, bpm: 120, material: 2 }),
    ball(2, 120, 280, { notation: true, bpm: 72.5, material: 0 }),
  ]),
  contact: scene(CONTACT, { frames: 90 }),
  // The focus ring of the ball the keys act on: on a light resting ball,
  // and over an accent ring.
  focus: scene([
    ball(1, 220, 170, { focused: true, material: 3 }),
    ball(2, 420, 170, { focused: true, pulse: 1, accent: true }),
  ]),
  // Beat rings: an accent, a plain beat, and an accent ring fading out.
  beats: scene([
    ball(1, 180, 160, { pulse: 1, accent: true }),
    ball(2, 320, 160, { pulse: 1 }),
    ball(3, 460, 160, { pulse: 0.4, accent: true }),
  ]),
};

interface Comparison {
  png: string; // base64
  differing: number;
  worst: number;
}

// Installs the page's helpers: drawScene draws a scene from a fresh
// renderer into a new canvas; pixelsOf reads a canvas back and decodePng
// a reference.
function installHelpers(): void {
  const w = window as any;
  w.drawScene = (s: Scene, layout: StageLayout, scale = 1): HTMLCanvasElement => {
    const { render, i18n } = w.mods;
    i18n.setLanguage('en');
    const canvas = document.createElement('canvas');
    canvas.width = layout.width * scale;
    canvas.height = layout.height * scale;
    const ctx = canvas.getContext('2d', { alpha: false })!;
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    render.resetStageRenderer();
    for (let f = 0; f < s.frames; f++) {
      render.renderStage(ctx, layout, s.records, s.showTrash, s.trashHot, s.dt);
    }
    return canvas;
  };
  w.pixelsOf = (canvas: HTMLCanvasElement): Uint8ClampedArray =>
    canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
  w.decodePng = async (base64: string, width: number, height: number) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    if (image.width !== width || image.height !== height) return null;
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    canvas.getContext('2d', { alpha: false })!.drawImage(image, 0, 0);
    return w.pixelsOf(canvas);
  };
  // The largest difference of any colour channel at pixel i (RGBA index).
  w.channelDifference = (a: Uint8ClampedArray, b: Uint8ClampedArray, i: number): number =>
    Math.max(
      Math.abs(a[i]! - b[i]!),
      Math.abs(a[i + 1]! - b[i + 1]!),
      Math.abs(a[i + 2]! - b[i + 2]!),
    );
}

// Draws a scene and compares it with the reference (base64 PNG, or none).
async function drawAndCompare(
  page: Page,
  s: Scene,
  reference: string | null,
  scale: number,
): Promise<Comparison> {
  return page.evaluate(
    async ({ s, layout, reference, tolerance, scale }) => {
      const w = window as any;
      const canvas = w.drawScene(s, layout, scale);
      const png = canvas.toDataURL('image/png').split(',')[1]!;
      if (!reference) return { png, differing: -1, worst: -1 };
      const a = w.pixelsOf(canvas);
      const b = await w.decodePng(reference, canvas.width, canvas.height);
      if (!b) return { png, differing: a.length / 4, worst: 255 };
      let differing = 0;
      let worst = 0;
      for (let i = 0; i < a.length; i += 4) {
        const d = w.channelDifference(a, b, i);
        if (d > worst) worst = d;
        if (d > tolerance) differing++;
      }
      return { png, differing, worst };
    },
    { s, layout: LAYOUT, reference, tolerance: CHANNEL_TOLERANCE, scale },
  );
}

// Every scene at one device pixel per stage pixel; at two, where bitmaps
// are drawn once and copied, the scenes made mostly of them.
const REFERENCE_CASES: [string, number][] = [
  ...Object.keys(SCENES).map((name): [string, number] => [name, 1]),
  ['materials', 2],
  ['bubbles', 2],
  ['contact', 2],
];

const site = useDevSite();
let page: Page;
beforeAll(async () => {
  page = await site.browser.newPage({ viewport: { width: W, height: H }, deviceScaleFactor: 1 });
  await page.goto(site.dev.url + 'tests/support/blank.html');
  await importModules(page, { render: '/web/stage/render/index.ts', i18n: '/web/texts/i18n.ts' });
  await page.evaluate(installHelpers);
});

describe('stage frames match their references', () => {
  test.each(REFERENCE_CASES)('%s at pixel ratio %d', async (name, scale) => {
    const file = join(REFERENCES, name + (scale === 1 ? '' : `@${scale}x`) + '.png');
    const reference = !UPDATE && existsSync(file) ? readFileSync(file).toString('base64') : null;
    const result = await drawAndCompare(page, SCENES[name]!, reference, scale);
    if (UPDATE) {
      writeFileSync(file, Buffer.from(result.png, 'base64'));
      return;
    }
    expect(reference, `no reference ${file}; run with UPDATE_REFERENCES=1`).not.toBeNull();
    if (result.differing > MAX_DIFFERING_PIXELS) {
      const dir = join(tmpdir(), 'zendula-render');
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, `${name}@${scale}x.png`), Buffer.from(result.png, 'base64'));
      expect.fail(
        `${name}: ${result.differing} pixels differ by more than ${CHANNEL_TOLERANCE} ` +
          `(worst ${result.worst}); drawn frame in ${dir}`,
      );
    }
  });
});

test('contact shading builds up over frames, only within the shaded ball', async () => {
  // The pushed-in pair alone: seq 4 below is shaded by seq 3 above it.
  const pair = CONTACT.slice(0, 2);
  const shaded = pair[0]!;
  const counts = await page.evaluate(
    ({ fresh, settled, layout, n, tolerance }) => {
      const w = window as any;
      const a = w.pixelsOf(w.drawScene(fresh, layout));
      const b = w.pixelsOf(w.drawScene(settled, layout));
      let inside = 0;
      let outside = 0;
      for (let i = 0; i < a.length; i += 4) {
        const px = (i / 4) % layout.width;
        const py = Math.floor(i / 4 / layout.width);
        const d = w.channelDifference(a, b, i);
        // A pixel of slack for the anti-aliased rim of the clip.
        if (Math.hypot(px + 0.5 - n.x, py + 0.5 - n.y) <= n.radius + 1) {
          if (d > tolerance) inside++;
        } else if (d > 0) outside++;
      }
      return { inside, outside };
    },
    {
      fresh: scene(pair, { frames: 1, dt: 1e-4 }),
      settled: scene(pair, { frames: 90 }),
      layout: LAYOUT,
      n: { x: shaded.x, y: shaded.y, radius: shaded.radius },
      tolerance: CHANNEL_TOLERANCE,
    },
  );
  expect(counts.inside).toBeGreaterThan(200);
  expect(counts.outside).toBe(0);
});

// The 1 px arcs are drawn one device pixel wide above a pixel ratio of one;
// they must carry the same ink. Each case: the frame with the arcs less a
// frame without them, summed within or outside the band around the ball's
// own arc, clear of the ball and its thread.
const held = ball(1, 320, 150, { showTones: true });
// At the right edge its label is left out, so only the arc shows in its band.
const quiet = ball(1, 625, 150);
const INK_CASES = [
  {
    name: 'the tone fan',
    with: scene([held]),
    without: scene([{ ...held, showTones: false }]),
    ball: held,
    band: false,
  },
  {
    name: 'the own arc of a quiet ball',
    with: scene([quiet]),
    without: scene([]),
    ball: quiet,
    band: true,
  },
];

test.each(INK_CASES)(
  'at twice the pixel density $name carries the same ink as at one',
  async (c) => {
    const ink = await page.evaluate(
      ({ c, layout, length }) => {
        const w = window as any;
        const b0 = c.ball;
        return [1, 2].map((scale) => {
          const a = w.pixelsOf(w.drawScene(c.with, layout, scale));
          const b = w.pixelsOf(w.drawScene(c.without, layout, scale));
          const width = layout.width * scale;
          let sum = 0;
          for (let i = 0; i < a.length; i += 4) {
            const px = ((i / 4) % width) / scale;
            const py = Math.floor(i / 4 / width) / scale;
            const inBand = Math.abs(Math.hypot(px - b0.pivotX, py - b0.pivotY) - length) < 4;
            if (inBand !== c.band) continue;
            if (Math.hypot(px - b0.x, py - b0.y) < b0.radius * 2.5 || Math.abs(px - b0.x) < 6) {
              continue;
            }
            sum += a[i]! - b[i]! + a[i + 1]! - b[i + 1]! + a[i + 2]! - b[i + 2]!;
          }
          // Per stage pixel of area.
          return sum / (scale * scale);
        });
      },
      { c, layout: LAYOUT, length: lengthOfTone(c.ball.toneIndex) },
    );
    expect(ink[0]).toBeGreaterThan(0);
    expect(ink[1]! / ink[0]!).toBeGreaterThan(0.85);
    expect(ink[1]! / ink[0]!).toBeLessThan(1.3);
  },
);

// Frames drawn in parts must show what whole frames show. Two renderers
// get the same records: one draws only what changed, the other is made to
// draw every frame whole. Balls swing at fractional positions, with
// bubbles, pulses, touching neighbours, a focus ring that comes, moves with
// its ball and goes, and, halfway, a held ball with its fan and the delete
// zone. A left-over piece of an old frame would differ
// by tens of levels; the rasteriser's rounding of edges under a clip by a
// level or two, within the references' tolerance.
test.each([1, 2])(
  'at pixel ratio %d every frame drawn in parts equals the frame drawn whole',
  async (scale) => {
    const result: number = await page.evaluate(
      ({ layout, scale, base }) => {
        const w = window as any;
        const { render, i18n } = w.mods;
        i18n.setLanguage('en');
        const canvas = () => {
          const c = document.createElement('canvas');
          c.width = layout.width * scale;
          c.height = layout.height * scale;
          const ctx = c.getContext('2d', { alpha: false })!;
          ctx.setTransform(scale, 0, 0, scale, 0, 0);
          return ctx;
        };
        const partsCtx = canvas();
        const wholeCtx = canvas();
        const parts = new render.StageRenderer();
        const whole = new render.StageRenderer();
        let worst = 0;
        for (let f = 0; f < 48; f++) {
          const held = f >= 20 && f < 30;
          const records = base.map((b: RenderBall, i: number) => {
            const a = 0.5 * Math.sin(f * 0.21 + i);
            const x = b.pivotX + b.thread * Math.sin(a);
            const y = b.pivotY + b.thread * Math.cos(a);
            return {
              ...b,
              x,
              y,
              vx: 30 * Math.cos(f * 0.21 + i),
              pulse: Math.exp(-7 * ((f * 0.13 + i * 0.3) % 1)),
              accent: f % 8 < 2,
              bpm: b.bpm + (f % 3),
              focused: i === 1 && f >= 8 && f < 36,
              ...(held && i === 0
                ? { x: x + 3.3 * (f - 20), y: y + 9.7 * (f - 20), showTones: true, tear: 0.3 }
                : {}),
            };
          });
          // As when the stage stood still for a while.
          if (f === 33) parts.releaseCaches();
          parts.render(partsCtx, layout, records, held, held && f > 25, 1 / 60);
          whole.invalidate();
          whole.render(wholeCtx, layout, records, held, held && f > 25, 1 / 60);
          if (f % 4 !== 3) continue;
          const a = w.pixelsOf(partsCtx.canvas);
          const b = w.pixelsOf(wholeCtx.canvas);
          for (let i = 0; i < a.length; i += 4) {
            worst = Math.max(worst, w.channelDifference(a, b, i));
          }
        }
        return worst;
      },
      {
        layout: LAYOUT,
        scale,
        base: [
          ball(1, 150, 180, { notation: true, material: 2 }),
          ball(2, 300, 150, { material: 7 }),
          ball(3, 330, 170, { notation: true, material: 4 }),
          ball(4, 480, 220, { material: 11 }),
        ],
      },
    );
    expect(result).toBeLessThanOrEqual(CHANNEL_TOLERANCE);
  },
);
