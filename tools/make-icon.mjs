// Draws the 32 x 32 RGBA window icon: a rail with three threads and balls,
// the motif of the page's logo, antialiased by 8 x 8 supersampling.
// Usage: node tools/make-icon.mjs host/resources/icon.rgba
import { writeFileSync } from 'node:fs';

const SIZE = 32;
const SCALE = SIZE / 96; // the logo's view box is 96 x 76
const OFFSET_Y = (SIZE - 76 * SCALE) / 2;

const hex = (h) => [1, 3, 5].map((i) => parseInt(h.slice(i, i + 2), 16));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);

// Radial gradients of the logo: centre (0.35, 0.3) of the bounding box.
const balls = [
  { cx: 24, cy: 42, r: 9, stops: ['#c99a63', '#8a5a2e', '#5c3b1d'] },
  { cx: 48, cy: 58, r: 9, stops: ['#f4d78c', '#c99b3f', '#7e5a20'] },
  { cx: 72, cy: 32, r: 8, stops: ['#cfeaff', '#7fb2dd', '#40658c'] },
].map((b) => ({ ...b, stops: b.stops.map(hex) }));
const rail = hex('#6a7694');
const thread = hex('#5d6884');

// Colour and coverage of the motif at a point of the view box, or null.
function paint(x, y) {
  for (const b of balls) {
    const dx = x - b.cx, dy = y - b.cy;
    if (dx * dx + dy * dy <= b.r * b.r) {
      const gx = b.cx - b.r + 0.35 * 2 * b.r, gy = b.cy - b.r + 0.3 * 2 * b.r;
      const t = Math.min(1, Math.hypot(x - gx, y - gy) / (0.9 * 2 * b.r));
      const c = t < 0.55 ? mix(b.stops[0], b.stops[1], t / 0.55) : mix(b.stops[1], b.stops[2], (t - 0.55) / 0.45);
      return c;
    }
  }
  if (x >= 6 && x <= 90 && y >= 2.5 && y <= 8) return rail;
  for (const b of balls) if (Math.abs(x - b.cx) <= 1.6 && y >= 6 && y <= b.cy - b.r) return thread;
  return null;
}

const N = 8;
const out = Buffer.alloc(SIZE * SIZE * 4);
for (let py = 0; py < SIZE; py++) {
  for (let px = 0; px < SIZE; px++) {
    let r = 0, g = 0, b = 0, hits = 0;
    for (let sy = 0; sy < N; sy++) {
      for (let sx = 0; sx < N; sx++) {
        const x = (px + (sx + 0.5) / N) / SCALE;
        const y = (py + (sy + 0.5) / N - OFFSET_Y) / SCALE;
        const c = paint(x, y);
        if (c) { r += c[0]; g += c[1]; b += c[2]; hits++; }
      }
    }
    const i = (py * SIZE + px) * 4;
    if (hits) {
      out[i] = Math.round(r / hits);
      out[i + 1] = Math.round(g / hits);
      out[i + 2] = Math.round(b / hits);
      out[i + 3] = Math.round((255 * hits) / (N * N));
    }
  }
}
writeFileSync(process.argv[2] ?? 'host/resources/icon.rgba', out);
