// The stage's look, frame by frame, to compare a change of the renderer
// with the pictures it drew before: fixed scenes of swinging balls on a
// fixed clock (no audio, no wall time), drawn by the page's renderer in
// Chromium on a 1280×800 stage at pixel ratios 1 and 2, each frame drawn
// in parts as the app draws it, and read back at a few frames of each.
//
//   node bench/look-shots.mjs capture DIR   writes DIR/<scene>@<ratio>x-f<frame>.png
//   node bench/look-shots.mjs compare DIR   draws again and counts, per shot,
//                                           the pixels that differ from DIR's
//
// compare exits with status 1 when any pixel of any shot differs. Both say,
// per scene, how much of the canvas the bounds of a frame's drawing span,
// as the web engine counts them: what it paints again and sends on.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { openDevSite } from './support.mjs';

const [mode, dir] = process.argv.slice(2);
if (!['capture', 'compare'].includes(mode) || !dir) {
  console.error('usage: node bench/look-shots.mjs capture|compare DIR');
  process.exit(2);
}

const W = 1280;
const H = 800;
// The frames read back in every scene: the first (drawn whole) and later
// ones drawn in parts over what the frames before left.
const SHOTS = [0, 7, 30, 59];
const FRAMES = 60;

// Runs in the page: the records of one scene at frame f, as the frame loop
// makes them (ball at its swing angle on a fixed clock of 60 frames a
// second, beat pulses, bubbles, fans, a held ball).
function installScenes() {
  const w = window;
  const { layout: L, scales, i18n } = w.mods;
  i18n.setLanguage('en');
  const radius = L.initialBallRadius(1280, 800);
  const layout = L.makeLayout(1280, 800, radius);
  const ball = (seq, pivotX, thread, material, more = {}) => {
    const toneIndex = scales.toneIndexFromLength(thread, layout.minLength, layout.maxLength);
    return {
      x: pivotX,
      y: layout.pivotY + thread,
      radius,
      pivotX,
      pivotY: layout.pivotY,
      thread,
      notation: false,
      bpm: 96,
      pulse: 0,
      accent: false,
      deleting: false,
      tear: 0,
      material,
      note: i18n.noteName(toneIndex),
      materialName: i18n.materialName(material),
      seq,
      vx: 0,
      vy: 0,
      toneIndex,
      showTones: false,
      focused: false,
      ...more,
    };
  };
  // A ball swinging at `bpm` with amplitude `amp`, at time t.
  const swing = (b, t, bpm, amp, phase) => {
    const beat = (t * bpm) / 60 + phase;
    const a = amp * Math.sin(Math.PI * beat);
    const frac = beat + 0.5 - Math.floor(beat + 0.5);
    const pulse = Math.exp(-6 * frac);
    return {
      ...b,
      x: b.pivotX + b.thread * Math.sin(a),
      y: b.pivotY + b.thread * Math.cos(a),
      vx: (b.thread * amp * Math.PI * bpm * Math.cos(Math.PI * beat)) / 60,
      pulse: pulse > 0.02 ? pulse : 0,
      accent: Math.floor(beat + 0.5) % 4 === 0,
    };
  };
  const twelve = (notation, fans) =>
    Array.from({ length: 12 }, (_, i) =>
      ball(i + 1, 200 + i * 76, (i % 2 ? 0.42 : 0.36) * 800, i, {
        notation,
        showTones: fans,
        bpm: 96 + (i % 3) * 0.5,
      }),
    );
  const scenes = {
    'one-ball': (t) => [swing(ball(1, 640, 300, 1), t, 72, 0.5, 0)],
    'one-ball-bubble': (t) => [swing(ball(1, 640, 300, 2, { notation: true }), t, 120, 0.6, 0)],
    twelve: (t) => twelve(false, false).map((b, i) => swing(b, t, 96, 0.35, i * 0.05)),
    'twelve-bubbles': (t) =>
      twelve(true, false).map((b, i) => swing(b, t, 96 + i * 7, 0.3, i * 0.11)),
    'twelve-fans': (t) => twelve(true, true).map((b, i) => swing(b, t, 96, 0.35, i * 0.05)),
    // A held ball pulled over the delete zone beside swinging ones, one of
    // them with the keys' focus ring.
    held: (t, f) => [
      swing(ball(1, 300, 280, 4, { focused: true }), t, 60, 0.4, 0),
      swing(ball(2, 900, 340, 7, { notation: true }), t, 150, 0.5, 0.3),
      ball(3, 640, 260, 3, {
        x: 600 + 3 * f,
        y: 600 + 2 * f,
        tear: 0.4,
        deleting: true,
        showTones: true,
        notation: true,
        vx: 180,
        vy: 120,
      }),
    ],
  };
  w.shot = (name, scale, shots, frames) => {
    const { render } = w.mods;
    const canvas = document.createElement('canvas');
    canvas.width = layout.width * scale;
    canvas.height = layout.height * scale;
    const ctx = canvas.getContext('2d', { alpha: false });
    ctx.setTransform(scale, 0, 0, scale, 0, 0);
    const renderer = new render.StageRenderer();
    const damage = watchDamage(ctx);
    const out = {};
    let shared = 0;
    for (let f = 0; f < frames; f++) {
      const records = scenes[name](f / 60, f);
      const held = records.some((r) => r.tear > 0);
      damage.reset();
      renderer.render(ctx, layout, records, held, held, 1 / 60);
      if (f > 0) shared += damage.area() / (canvas.width * canvas.height);
      if (shots.includes(f)) out[f] = canvas.toDataURL('image/png').split(',')[1];
    }
    return { shots: out, damage: shared / (frames - 1) };
  };
  // The web engine takes as changed the bounds of everything a frame drew
  // on a canvas, in device pixels, as the drawing calls say them: a clip
  // does not narrow them. The same bounds kept here, per frame.
  function watchDamage(ctx) {
    let box = null;
    let path = null;
    const add = (b, x, y) => {
      const t = ctx.getTransform();
      const p = t.transformPoint(new DOMPoint(x, y));
      return b
        ? [Math.min(b[0], p.x), Math.min(b[1], p.y), Math.max(b[2], p.x), Math.max(b[3], p.y)]
        : [p.x, p.y, p.x, p.y];
    };
    const point = (x, y) => (path = add(path, x, y));
    const unite = (b, pad) => {
      if (!b) return;
      const g = [b[0] - pad, b[1] - pad, b[2] + pad, b[3] + pad];
      box = box
        ? [
            Math.min(box[0], g[0]),
            Math.min(box[1], g[1]),
            Math.max(box[2], g[2]),
            Math.max(box[3], g[3]),
          ]
        : g;
    };
    const wrap = (name, before) => {
      const real = ctx[name].bind(ctx);
      ctx[name] = (...a) => {
        before(...a);
        return real(...a);
      };
    };
    wrap('beginPath', () => (path = null));
    wrap('moveTo', point);
    wrap('lineTo', point);
    wrap('quadraticCurveTo', (cx, cy, x, y) => (point(cx, cy), point(x, y)));
    wrap('bezierCurveTo', (a, b, c, d, x, y) => (point(a, b), point(c, d), point(x, y)));
    wrap('rect', (x, y, w, h) => (point(x, y), point(x + w, y + h)));
    const round = (x, y, r) => (point(x - r, y - r), point(x + r, y + r));
    wrap('arc', round);
    wrap('ellipse', (x, y, rx, ry) => round(x, y, Math.max(rx, ry)));
    wrap('fill', () => unite(path, 1));
    wrap('stroke', () => unite(path, ctx.lineWidth * ctx.getTransform().a + 1));
    const box4 = (x, y, w, h) => {
      let b = add(null, x, y);
      b = add(b, x + w, y + h);
      unite(b, 0);
    };
    wrap('fillRect', box4);
    wrap('drawImage', (img, ...a) => {
      if (a.length === 2) box4(a[0], a[1], img.width, img.height);
      else if (a.length === 4) box4(...a);
      else box4(a[4], a[5], a[6], a[7]);
    });
    return {
      reset: () => (box = null),
      area: () => {
        if (!box) return 0;
        const w = Math.min(ctx.canvas.width, box[2]) - Math.max(0, box[0]);
        const h = Math.min(ctx.canvas.height, box[3]) - Math.max(0, box[1]);
        return Math.max(0, w) * Math.max(0, h);
      },
    };
  }
  w.pixels = async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const ctx = c.getContext('2d', { alpha: false });
    ctx.drawImage(image, 0, 0);
    return { data: ctx.getImageData(0, 0, c.width, c.height).data, width: c.width };
  };
  // Pixels differing at all, the worst channel difference and the box of
  // the differing pixels.
  w.diff = async (a64, b64) => {
    const [pa, pb] = await Promise.all([w.pixels(a64), w.pixels(b64)]);
    const [a, b, width] = [pa.data, pb.data, pa.width];
    if (a.length !== b.length) return { differing: -1, worst: 255 };
    let differing = 0;
    let worst = 0;
    let box = null;
    for (let i = 0; i < a.length; i += 4) {
      const d = Math.max(
        Math.abs(a[i] - b[i]),
        Math.abs(a[i + 1] - b[i + 1]),
        Math.abs(a[i + 2] - b[i + 2]),
      );
      if (d === 0) continue;
      differing++;
      worst = Math.max(worst, d);
      const x = (i / 4) % width;
      const y = Math.floor(i / 4 / width);
      box = box
        ? [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)]
        : [x, y, x, y];
    }
    return { differing, worst, box };
  };
  return Object.keys(scenes);
}

const site = await openDevSite();
let failed = false;
try {
  for (const scale of [1, 2]) {
    const page = await site.browser.newPage({
      viewport: { width: W, height: H },
      deviceScaleFactor: scale,
    });
    await page.goto(site.url + 'tests/support/blank.html');
    await page.evaluate(`(async () => {
      window.mods = {};
      for (const [name, path] of ${JSON.stringify(
        Object.entries({
          render: '/web/stage/render/index.ts',
          layout: '/web/stage/layout.ts',
          scales: '/web/stage/scales.ts',
          i18n: '/web/texts/i18n.ts',
        }),
      )}) window.mods[name] = await import(path);
    })()`);
    const names = await page.evaluate(installScenes);
    for (const name of names) {
      const { shots, damage } = await page.evaluate(
        ([n, s, sh, f]) => window.shot(n, s, sh, f),
        [name, scale, SHOTS, FRAMES],
      );
      console.log(
        `${name}@${scale}x: a frame's drawing spans ${(100 * damage).toFixed(1)} % of the canvas`,
      );
      for (const [f, png] of Object.entries(shots)) {
        const file = join(dir, `${name}@${scale}x-f${f}.png`);
        if (mode === 'capture') {
          mkdirSync(dir, { recursive: true });
          writeFileSync(file, Buffer.from(png, 'base64'));
          continue;
        }
        const before = readFileSync(file).toString('base64');
        const d = await page.evaluate(([a, b]) => window.diff(a, b), [before, png]);
        if (d.differing !== 0) failed = true;
        console.log(
          `${name}@${scale}x frame ${f}: ${d.differing} pixels differ` +
            (d.differing ? ` (worst ${d.worst} levels, within ${JSON.stringify(d.box)})` : ''),
        );
      }
    }
    await page.close();
  }
  if (mode === 'capture') console.log(`${readdirSync(dir).length} shots in ${dir}`);
} finally {
  await site.close();
}
if (failed) process.exitCode = 1;
