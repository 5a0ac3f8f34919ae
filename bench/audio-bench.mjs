// Render cost of the audio engine's heaviest loads in Chromium, as render
// time ÷ audio time of an OfflineAudioContext (48 kHz, stereo, 60 s):
//   - twelve Organ balls playing Major triads at 300 BPM (per beat 3 notes
//     of 6 partials and a strike each; 60 beats a second);
//   - twelve Gong balls at 300 BPM through the gong recording.
// The engine schedules as it does live: real WasmSchedules and `tick` every
// 25 ms of audio time. Rendering suspends for each tick, so the same
// rendering with no ball is measured too; the difference is the cost of the
// sound itself.
//
//   node bench/audio-bench.mjs [seconds]
import { openDevSite } from './support.mjs';

const SECONDS = Number(process.argv[2] ?? 60);

const site = await openDevSite();
const { browser } = site;
try {
  const page = await browser.newPage();
  await page.goto(`${site.url}tests/support/blank.html`);
  await page.evaluate(`(async () => {
    window.engineModule = await import('/web/audio/engine.ts');
    window.coreModule = await import('/web/core/index.ts');
    await window.coreModule.initCore();
  })()`);

  const loads = [
    { name: 'no ball (ticks only)', balls: 0, material: 5, fundamental: 261.63, intervals: [0] },
    {
      name: 'Organ, Major triads',
      balls: 12,
      material: 5,
      fundamental: 261.63,
      intervals: [0, 4, 7],
    },
    { name: 'Gong recording', balls: 12, material: 11, fundamental: 65.41, intervals: [0] },
  ];
  let idle = 0;
  for (const load of loads) {
    const ms = await page.evaluate(
      async ({ load, seconds }) => {
        const { AudioEngine } = window.engineModule;
        const { WasmSchedule } = window.coreModule;
        const rate = 48000;
        const ctx = new OfflineAudioContext(2, seconds * rate, rate);
        const engine = new AudioEngine(ctx, {
          startTimer: false,
          sampleBase: location.origin + '/web/',
        });
        await engine.prepare(load.material);
        const tone = {
          material: load.material,
          fundamental: load.fundamental,
          intervals: load.intervals,
        };
        // The balls' beats spread over the 0.2 s between beats.
        for (let i = 0; i < load.balls; i++) {
          engine.register(new WasmSchedule(300, 0.05 + (i * 0.2) / load.balls, 4), tone);
        }
        engine.tick();
        for (let k = 1; k * 0.025 < seconds; k++) {
          ctx.suspend(k * 0.025).then(() => {
            engine.tick();
            ctx.resume();
          });
        }
        const began = performance.now();
        await ctx.startRendering();
        return performance.now() - began;
      },
      { load, seconds: SECONDS },
    );
    if (load.balls === 0) idle = ms;
    const ratio = (x) => (x / 1000 / SECONDS).toFixed(3);
    console.log(
      `${load.name.padEnd(22)} ${String(Math.round(ms)).padStart(6)} ms for ${SECONDS} s: ` +
        `render/audio ${ratio(ms)}` +
        (load.balls ? `, without the ticks' round trips ${ratio(ms - idle)}` : ''),
    );
  }
} finally {
  await site.close();
}
