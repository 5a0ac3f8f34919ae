// Cost of one stage frame in Chromium: renderStage with twelve balls, all
// sounding, all showing their tone fans and tempo bubbles, each in contact
// with its neighbours, on a 1280×800 stage at device pixel ratio 2 (a
// 2560×1600 canvas). For comparison also the everyday case: the same twelve
// balls with one held ball showing its fan and bubble.
//
// Prints the median and 99th percentile in ms per frame, for the call alone
// (Chromium records the drawing there and rasterises it later) and for the
// call plus the rasterisation, forced by reading one pixel back. Headless
// Chromium rasterises in software here.
//
//   node bench/render-bench.mjs [frames]
import { openDevSite } from './support.mjs';

const FRAMES = Number(process.argv[2] ?? 3000);
const WARMUP = 300;

const site = await openDevSite();
const { browser } = site;
try {
  const page = await browser.newPage();
  await page.goto(`${site.url}tests/support/blank.html`);
  const result = await page.evaluate(
    async ({ frames, warmup }) => {
      const { StageRenderer } = await import('/web/stage/render/index.ts');
      const { toneIndexFromLength } = await import('/web/stage/scales.ts');
      const { materialName, noteName } = await import('/web/texts/i18n.ts');
      const { initialBallRadius, makeLayout } = await import('/web/stage/layout.ts');

      // The stage of a 1280×800 window.
      const W = 1280;
      const H = 800;
      const R = initialBallRadius(W, H);
      const layout = makeLayout(W, H, R);
      const dpr = 2;
      const canvas = document.createElement('canvas');
      canvas.width = W * dpr;
      canvas.height = H * dpr;
      canvas.style.width = W + 'px';
      canvas.style.height = H + 'px';
      document.body.append(canvas);
      const ctx = canvas.getContext('2d', { alpha: false });
      ctx.setTransform(dpr, 0, 0, dpr, 0, 0);

      // A zig-zag row: every ball touches its neighbours, the lower of each
      // pair shaded by the upper. Each swings a little about its place.
      const records = Array.from({ length: 12 }, (_, i) => {
        const thread = i % 2 ? 330 : 280;
        const toneIndex = toneIndexFromLength(thread, layout.minLength, layout.maxLength);
        return {
          x: 0,
          y: 0,
          radius: R,
          pivotX: 200 + 80 * i,
          pivotY: layout.pivotY,
          thread,
          notation: true,
          bpm: 60 + 17 * i,
          pulse: 1,
          accent: false,
          deleting: false,
          tear: 0,
          material: i,
          note: noteName(toneIndex),
          materialName: materialName(i),
          seq: i + 1,
          vx: 0,
          vy: 0,
          toneIndex,
          showTones: true,
          focused: false,
        };
      });
      const dt = 1 / 60;
      const place = (frame) => {
        const t = frame * dt;
        for (let i = 0; i < records.length; i++) {
          const b = records[i];
          const beat = 60 / b.bpm;
          const phase = (t / beat) % 1;
          const a = 0.02 * Math.sin(Math.PI * (t / beat));
          const x = b.pivotX + b.thread * Math.sin(a);
          const y = b.pivotY + b.thread * Math.cos(a);
          b.vx = (x - b.x) / dt;
          b.vy = (y - b.y) / dt;
          b.x = x;
          b.y = y;
          b.pulse = Math.exp(-7 * Math.min(phase, 1 - phase));
          b.accent = Math.floor(t / beat) % 4 === 0;
        }
      };
      const flush = () => ctx.getImageData(0, 0, 1, 1);
      const percentile = (times, q) =>
        times[Math.min(times.length - 1, Math.floor(q * times.length))];

      const measure = (showAll) => {
        for (let i = 0; i < records.length; i++) {
          records[i].showTones = showAll || i === 5;
          records[i].notation = showAll || i === 5;
        }
        const renderer = new StageRenderer();
        const call = new Float64Array(frames);
        const total = new Float64Array(frames);
        for (let f = 0; f < warmup + frames; f++) {
          place(f);
          const start = performance.now();
          renderer.render(ctx, layout, records, false, false, dt);
          const drawn = performance.now();
          flush();
          const end = performance.now();
          if (f >= warmup) {
            call[f - warmup] = drawn - start;
            total[f - warmup] = end - start;
          }
        }
        call.sort();
        total.sort();
        return {
          call: [percentile(call, 0.5), percentile(call, 0.99)],
          total: [percentile(total, 0.5), percentile(total, 0.99)],
          shading: [...renderer.contactStrength.values()].filter((m) => m > 0.012).length,
        };
      };
      return { all: measure(true), one: measure(false) };
    },
    { frames: FRAMES, warmup: WARMUP },
  );
  const ms = ([median, p99]) => `median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms`;
  console.log(`renderStage on a 2560×1600 canvas (1280×800 at ratio 2), ${FRAMES} frames each`);
  for (const [name, r] of [
    ['12 balls, all fans and bubbles', result.all],
    ['12 balls, one fan and bubble', result.one],
  ]) {
    console.log(`${name} (${r.shading} pairs shading):`);
    console.log(`  call alone:         ${ms(r.call)}`);
    console.log(`  call + rasterising: ${ms(r.total)}`);
  }
} finally {
  await site.close();
}
