// How well listening hears a player, in Chromium, rendered offline: the
// scene's own beats (wood at 120 BPM, a marimba at 80 ringing on, real
// voices and recordings) leak into the microphone a round trip late, a
// player claps on the first ball's beats at known offsets (0, +20, -15 ms,
// some beats left out), under steady noise. Each case is run through the
// onset worklet, the calibration from the scene's clicks, and the strike
// matching, as the app does live. For each: the claps found (scored on
// their beat), missed, strikes invented (scored where no clap was), and
// the mean absolute error of the scored deviations against the offsets.
//
//   node bench/listen-bench.mjs      (after `make build`)
import { openDevSite } from './support.mjs';

const ROUND_TRIP = 0.037;
const OFFSETS = [0, 0.02, -0.015, null, 0.02, 0, null, -0.015];

// Leak: the scene at the microphone (0.1 is -20 dB); noise: its peak;
// clap: the player's peak.
const CASES = [
  { name: 'claps loud, scene at -20 dB, quiet room', leak: 0.1, noise: 0.003, clap: 0.6 },
  { name: 'claps loud, scene at -20 dB, noisy room', leak: 0.1, noise: 0.03, clap: 0.6 },
  { name: 'claps soft, scene at -20 dB, quiet room', leak: 0.1, noise: 0.003, clap: 0.15 },
  { name: 'headphones: no leak, quiet room', leak: 0, noise: 0.003, clap: 0.3 },
];

const site = await openDevSite();
try {
  const page = await site.browser.newPage();
  await page.goto(`${site.url}tests/support/blank.html`);
  await page.evaluate(`(async () => {
    window.mods = {
      audio: await import('/tests/browser/audio-page.ts'),
      listen: await import('/tests/browser/listen-page.ts'),
    };
  })()`);
  console.log('case                                        found  missed  invented  error (ms)');
  for (const c of CASES) {
    const r = await page.evaluate(
      async ({ c, roundTrip, offsets }) => {
        const { audio: A, listen: L } = window.mods;
        await A.loadCore();
        const seconds = 12;
        const start = 0.5;
        const balls = [
          { bpm: 120, material: 0, fundamental: 440 },
          { bpm: 80, material: 8, fundamental: 261.63 },
        ];
        const { ctx, engine } = await A.engineWithRecordings(seconds);
        const clocks = balls.map((b) => {
          const clock = A.schedule(b.bpm, start, 4);
          engine.register(clock, {
            material: b.material,
            fundamental: b.fundamental,
            intervals: [0],
          });
          return clock;
        });
        engine.tick();
        const scene = await A.renderStepped(ctx, () => engine.tick());
        clocks.forEach((clock) => clock.free());
        const beats = balls.flatMap((b, ball) =>
          Array.from({ length: Math.ceil(((seconds - start) * b.bpm) / 60) }, (_, n) => ({
            time: start + (n * 60) / b.bpm,
            ball,
            sounding: true,
          })),
        );
        const room = () => {
          const mic = L.silence(seconds);
          if (c.leak > 0) L.addDelayed(mic, scene, roundTrip, c.leak);
          L.addNoise(mic, c.noise, 5);
          return mic;
        };
        const calibration =
          c.leak > 0
            ? L.calibrate(
                beats.map((b) => b.time),
                await L.detect(room()),
              )
            : null;
        const mic = room();
        const claps = [];
        beats
          .filter((b) => b.ball === 0)
          .forEach((b, n) => {
            const offset = offsets[n % offsets.length];
            if (offset === null || b.time > seconds - 0.5) return;
            L.addClap(mic, b.time + roundTrip + offset, c.clap, 100 + n);
            claps.push({ time: b.time, offset });
          });
        const hearing = calibration ?? { roundTrip, clickLevel: null };
        const span = L.matchWindow(balls.map((b) => 60 / b.bpm));
        let found = 0;
        let invented = 0;
        let error = 0;
        const scored = new Set();
        for (const strike of await L.detect(mic)) {
          const v = L.judgeStrike(strike, beats, span, hearing);
          if (v.kind === 'own-click') continue;
          const clap =
            v.kind === 'hit'
              ? claps.find((k) => k.time === v.beat.time && v.beat.ball === 0)
              : null;
          if (!clap || scored.has(clap)) {
            invented++;
            continue;
          }
          scored.add(clap);
          found++;
          error += Math.abs(v.deviation - clap.offset);
        }
        return {
          claps: claps.length,
          found,
          missed: claps.length - found,
          invented,
          errorMs: found ? (error / found) * 1000 : null,
        };
      },
      { c, roundTrip: ROUND_TRIP, offsets: OFFSETS },
    );
    console.log(
      `${c.name.padEnd(44)}${`${r.found}/${r.claps}`.padStart(5)}  ${String(r.missed).padStart(6)}` +
        `  ${String(r.invented).padStart(8)}  ${r.errorMs === null ? '-' : r.errorMs.toFixed(2).padStart(10)}`,
    );
  }
} finally {
  await site.close();
}
