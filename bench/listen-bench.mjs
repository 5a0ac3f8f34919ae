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
    window.mods = { claps: await import('/tests/browser/claps-page.ts') };
  })()`);
  console.log('case                                        found  missed  invented  error (ms)');
  for (const c of CASES) {
    const { claps, verdicts } = await page.evaluate((room) => window.mods.claps.clapAlong(room), {
      leak: c.leak,
      noise: c.noise,
      clap: c.clap,
      roundTrip: ROUND_TRIP,
      offsets: OFFSETS,
    });
    let found = 0;
    let invented = 0;
    let error = 0;
    const scored = new Set();
    for (const v of verdicts) {
      if (v.kind === 'own-click') continue;
      const clap = v.kind === 'hit' ? claps.find((k) => k.time === v.beat && v.ball === 0) : null;
      if (!clap || scored.has(clap)) {
        invented++;
        continue;
      }
      scored.add(clap);
      found++;
      error += Math.abs(v.deviation - clap.offset);
    }
    const r = {
      claps: claps.length,
      found,
      missed: claps.length - found,
      invented,
      errorMs: found ? (error / found) * 1000 : null,
    };
    console.log(
      `${c.name.padEnd(44)}${`${r.found}/${r.claps}`.padStart(5)}  ${String(r.missed).padStart(6)}` +
        `  ${String(r.invented).padStart(8)}  ${r.errorMs === null ? '-' : r.errorMs.toFixed(2).padStart(10)}`,
    );
  }
} finally {
  await site.close();
}
