// Cost of one stage frame in Chromium: the frame loop's tick (positions
// from the core, pulses, records, the ball count and info) with the
// renderer, on a 1280×800 window at device pixel ratio 2, in three cases:
// twelve sounding balls with their tempo bubbles, the same with their tone
// fans open too, and an empty stage. The balls hang close enough to touch.
// The clock the frames read as the audio clock (the app's audioClock) moves
// 16.7 ms a frame, as at 60 frames a second, however long a frame takes
// here; each frame ends by reading one pixel back so that the canvas is
// rasterised within the measured time. The frames run back to back, so
// that no frame of the page's own loop comes between them.
//
// A case whose balls did not move, or whose balls were not all sounding,
// measured nothing: the bench then says so and exits with status 1.
//
// With PROFILE=1 the first case also runs under Chromium's CPU profiler,
// and the functions with the most time of their own are listed.
//
//   node bench/frame-bench.mjs [frames]
import { openDevSite } from './support.mjs';

const FRAMES = Number(process.argv[2] ?? 3000);

const site = await openDevSite();
const { browser } = site;
try {
  const context = await browser.newContext({
    viewport: { width: 1280, height: 800 },
    deviceScaleFactor: 2,
  });
  const page = await context.newPage();
  // Twelve balls 72 px apart (two radii of 36... here 40, so closer than
  // the contact reach), alternating thread lengths, one tempo, all playing.
  const scene = Array.from({ length: 12 }, (_, i) => ({
    x: (200 + i * 76) / 1280,
    length: i % 2 ? 0.42 : 0.36,
    material: i,
    bpm: 96,
    seq: i + 1,
    playing: true,
  }));
  // The page stores the scene through its own storage module, so that it
  // is kept under the page's key and in its form, then starts the app.
  await page.addInitScript((s) => (window.benchScene = s), scene);
  await page.route('**/web/main.ts', (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      body:
        "import { saveScene } from '/web/storage/index.ts';" +
        "import { startApp } from '/web/app.ts';" +
        'saveScene(window.benchScene);' +
        // Until the bench sets a time of its own, the frames read the engine's.
        'window.benchClock = null;' +
        'window.app = startApp({ audioClock: () =>' +
        ' window.benchClock ?? window.app?.engine.now() ?? 0 });',
    }),
  );
  await page.goto(`${site.url}web/index.html`);
  await page.waitForFunction(() => window.app?.stage.scene.ready === true);
  // The stored balls start once the sound runs steadily.
  await page.evaluate(() => window.app.booted);
  const measure = (mode) =>
    page.evaluate(
      async ([frames, READBACK, mode]) => {
        const { stage } = window.app;
        stage.settings.showTempo = mode !== 'empty';
        for (const ball of stage.scene.balls) ball.hold.notation = mode === 'fans';
        if (mode === 'empty') for (const ball of [...stage.scene.balls]) stage.scene.remove(ball);
        const ctx = document.getElementById('stage').getContext('2d');
        // A sum over the canvas's pixels, before and after: equal when no
        // frame drew anything.
        const picture = () => {
          const { data } = ctx.getImageData(0, 0, ctx.canvas.width, ctx.canvas.height);
          let sum = 0;
          for (let k = 0; k < data.length; k += 4) sum = (sum * 31 + data[k] + data[k + 1]) | 0;
          return sum;
        };
        const before = picture();
        const times = [];
        // The clock goes on from where the last case left it: the picture's
        // clock never runs backwards, and would stand still until the
        // engine's clock caught up with it again.
        const clock = window.benchClock ?? stage.playback.audio.now();
        let now = performance.now();
        const start = now;
        // The measured frames in which some ball moved.
        let moved = 0;
        let last = null;
        for (let i = 0; i < frames + 200; i++) {
          now += 16.7;
          window.benchClock = clock + (now - start) / 1000;
          const t0 = performance.now();
          const records = stage.frames.tick(now);
          if (READBACK) ctx.getImageData(0, 0, 1, 1);
          if (i >= 200) {
            times.push(performance.now() - t0);
            if (last && records.some((r, k) => r.x !== last[k].x || r.y !== last[k].y)) moved++;
          }
          last = records;
        }
        const drawn = picture() !== before;
        times.sort((a, b) => a - b);
        return {
          balls: stage.scene.balls.length,
          sounding: stage.scene.balls.filter((b) => b.play.sounding).length,
          moved,
          drawn,
          median: times[Math.floor(times.length / 2)],
          p99: times[Math.floor(times.length * 0.99)],
        };
      },
      [FRAMES, process.env.NO_READBACK !== '1', mode],
    );
  const labels = {
    bubbles: 'with tempo bubbles',
    fans: 'with bubbles and tone fans',
    empty: 'empty stage',
  };
  // Self time per function, as the sampling profiler saw it.
  const profiled = async (run) => {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    const result = await run();
    const { profile } = await cdp.send('Profiler.stop');
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    const deltas = profile.timeDeltas;
    let total = 0;
    profile.samples.forEach((id, k) => {
      const { functionName, url, lineNumber } = byId.get(id).callFrame;
      const name = `${functionName || '(anonymous)'} ${url.split('/').slice(-2).join('/')}:${lineNumber + 1}`;
      self.set(name, (self.get(name) ?? 0) + deltas[k]);
      total += deltas[k];
    });
    const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 20);
    for (const [name, us] of top) {
      console.log(`  ${((100 * us) / total).toFixed(1).padStart(5)} %  ${name}`);
    }
    return result;
  };
  let failed = false;
  for (const mode of ['bubbles', 'fans', 'empty']) {
    const result =
      mode === 'bubbles' && process.env.PROFILE === '1'
        ? await profiled(() => measure(mode))
        : await measure(mode);
    if (
      mode !== 'empty' &&
      (result.sounding !== 12 || result.moved < FRAMES - 1 || !result.drawn)
    ) {
      console.log(
        `frame, ${labels[mode]}: FAILED, nothing was drawn: ${result.sounding} of 12 balls ` +
          `sounding, balls moved in ${result.moved} of ${FRAMES} frames, canvas ` +
          `${result.drawn ? 'changed' : 'unchanged'} over ${FRAMES} frames`,
      );
      failed = true;
      continue;
    }
    console.log(
      `frame, ${labels[mode]}: ${result.balls} balls (${result.sounding} sounding), DPR 2: ` +
        `median ${result.median.toFixed(2)} ms, p99 ${result.p99.toFixed(2)} ms over ${FRAMES} frames`,
    );
  }
  if (failed) process.exitCode = 1;
} finally {
  await site.close();
}
