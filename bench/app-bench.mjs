// Benchmarks of the real executable in a private desktop session:
//   - time from process start to the page painted (median of several runs),
//   - size of the executable,
//   - peak resident memory of the app with its web engine processes,
//   - timing of the clicks it plays: share of beat intervals exact to the
//     sample, and the largest deviation, over 60 s of an Organ ball at
//     120 BPM and of a Wood ball at 300 BPM.
// Run after `make build`: node bench/app-bench.mjs [runs]
import { readFileSync, statSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { dockPainted } from './painted.mjs';
import { descendants, residentKb } from '../tests/support/processes.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const vite = await moduleLoader();
const { DesktopSession, EXECUTABLE, sleep, waitFor } = await vite.ssrLoadModule(
  '/tests/support/desktop.ts',
);
const xwd = await vite.ssrLoadModule('/tests/support/xwd.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { PulseServer, CAPTURE_RATE } = await vite.ssrLoadModule('/tests/support/pulse.ts');
const { coarseOnsets, levelOnsets, matchOnsets } = await vite.ssrLoadModule(
  '/tests/support/onsets.ts',
);

const runs = Number(process.argv[2] ?? 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function startupAndMemory() {
  const times = [];
  let peakKb = 0;
  for (let run = 0; run < runs; run++) {
    const session = await DesktopSession.start();
    try {
      const started = performance.now();
      const app = session.launch();
      const id = await session.waitForWindow(undefined, 60_000);
      await waitFor('page', async () => dockPainted(await session.screenshot(id), xwd), 60_000, 20);
      times.push(performance.now() - started);
      const until = performance.now() + 8000;
      while (performance.now() < until) {
        const kb = descendants(app.pid).reduce((sum, p) => sum + residentKb(p), 0);
        peakKb = Math.max(peakKb, kb);
        await sleep(200);
      }
    } finally {
      await session.stop();
    }
  }
  return { times, peakKb };
}

async function clickTiming(scene, beatSamples, seconds) {
  const session = await DesktopSession.start();
  const pulse = await PulseServer.start(session.home, session.env);
  try {
    await session.seedLocalStorage({ [KEYS.scene]: JSON.stringify(scene) });
    const file = join(session.home, 'capture.raw');
    const recording = pulse.record(file);
    const app = session.launch([], pulse.clientEnv);
    await session.waitForWindow();
    const read = () => {
      const bytes = readFileSync(file);
      return new Int16Array(bytes.buffer, bytes.byteOffset, Math.floor(bytes.length / 2));
    };
    await waitFor(
      'sound',
      () => existsSync(file) && coarseOnsets(read(), 1500, beatSamples / 3).length > 0,
      60_000,
      250,
    );
    await sleep(seconds * 1000);
    const samples = await recording.stop();
    app.kill();
    const onsets = matchOnsets(
      samples,
      levelOnsets(samples, coarseOnsets(samples, 1500, beatSamples / 3)),
    );
    const intervals = onsets.slice(1).map((o, i) => o - onsets[i]);
    const deviations = intervals.map((d) => Math.abs(d - beatSamples));
    return {
      intervals: intervals.length,
      exact: deviations.filter((d) => d <= 1).length / intervals.length,
      largest: Math.max(...deviations),
      // Which intervals missed, counted from the first: a miss at the start
      // is the sound device settling, one later a beat handed on late.
      misses: deviations.flatMap((d, i) => (d > 1 ? [`#${i + 1} by ${d}`] : [])),
    };
  } finally {
    await session.stop();
    await pulse.stop();
  }
}

const missed = (timing) => (timing.misses.length ? ` (off: ${timing.misses.join(', ')})` : '');

try {
  console.log(`executable: ${statSync(EXECUTABLE).size} bytes (${EXECUTABLE})`);
  const { times, peakKb } = await startupAndMemory();
  console.log(
    `start to page painted: median ${median(times).toFixed(0)} ms over ${times.length} runs (${times.map((t) => t.toFixed(0)).join(', ')})`,
  );
  console.log(
    `peak resident memory, host and web engine processes: ${(peakKb / 1024).toFixed(1)} MiB`,
  );
  const organ = await clickTiming(
    [{ x: 0.5, length: 0.3, material: 5, note: 14, bpm: 120, seq: 1, playing: true }],
    CAPTURE_RATE / 2,
    60,
  );
  console.log(
    `Organ A4 at 120 BPM, 60 s: ${(organ.exact * 100).toFixed(1)} % of ${organ.intervals} intervals exact to the sample; largest deviation ${organ.largest} samples${missed(organ)}`,
  );
  const wood = await clickTiming(
    [{ x: 0.5, length: 0.3, material: 0, note: 14, bpm: 300, seq: 1, playing: true }],
    CAPTURE_RATE / 5,
    60,
  );
  console.log(
    `Wood A4 at 300 BPM, 60 s: ${(wood.exact * 100).toFixed(1)} % of ${wood.intervals} intervals exact to the sample; largest deviation ${wood.largest} samples${missed(wood)}`,
  );
} finally {
  await vite.close();
}
