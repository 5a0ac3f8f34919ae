// Cost of one stage frame in Chromium: the controller's frameTick
// (positions from the core, pulses, records, the ball count and info) with
// renderStage, on a 1280×800 window at device pixel ratio 2, in three
// cases: twelve sounding balls with their tempo bubbles, the same with
// their tone fans open too, and an empty stage. The balls hang close
// enough to touch. The stage clock moves 16.7 ms a frame, as at 60 frames
// a second, however long a frame takes here; each frame ends by reading
// one pixel back so that the canvas is rasterised within the measured time.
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
        'saveScene(window.benchScene); window.app = startApp();',
    }),
  );
  await page.goto(`${site.url}web/index.html`);
  await page.waitForFunction(() => window.app?.stage.scene.ready === true);
  const measure = (mode) =>
    page.evaluate(
      async ([frames, READBACK, mode]) => {
        const { stage } = window.app;
        stage.settings.showTempo = mode !== 'empty';
        for (const ball of stage.scene.balls) ball.hold.notation = mode === 'fans';
        if (mode === 'empty') for (const ball of [...stage.scene.balls]) stage.scene.remove(ball);
        const ctx = document.getElementById('stage').getContext('2d');
        const times = [];
        let now = performance.now();
        const clock = stage.playback.stageTime();
        const start = now;
        stage.stageTime = () => clock + (now - start) / 1000;
        for (let i = 0; i < frames + 200; i++) {
          now += 16.7;
          const t0 = performance.now();
          stage.frames.tick(now);
          if (READBACK) ctx.getImageData(0, 0, 1, 1);
          if (i >= 200) times.push(performance.now() - t0);
          if (i % 50 === 0) await new Promise((r) => setTimeout(r, 0));
        }
        times.sort((a, b) => a - b);
        return {
          balls: stage.scene.balls.length,
          sounding: stage.scene.balls.filter((b) => b.play.sounding).length,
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
  for (const mode of ['bubbles', 'fans', 'empty']) {
    const result = await measure(mode);
    console.log(
      `frame, ${labels[mode]}: ${result.balls} balls (${result.sounding} sounding), DPR 2: ` +
        `median ${result.median.toFixed(2)} ms, p99 ${result.p99.toFixed(2)} ms over ${FRAMES} frames`,
    );
  }
} finally {
  await site.close();
}
