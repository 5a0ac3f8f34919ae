// Benchmark of `zendula --export` in a private desktop session: a saved
// scheme of twelve balls, one of each instrument at tempos that never line
// up, rendered to FLAC and to WAVE for 1 and for 10 minutes in the same run.
//   - speed: seconds of sound per second of wall time (× real time),
//   - peak resident memory of the program with its web engine processes,
//     sampled every 50 ms; the 10-minute export against the 1-minute one
//     says whether memory grows with the length (it must not: the render
//     and the hand-over are in pieces).
// Run after `make build`: node bench/export-bench.mjs [long minutes, 10] [formats, flac,wav]
import { spawn } from 'node:child_process';
import { rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { descendants, residentKb } from '../tests/support/processes.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const vite = await moduleLoader();
const { DesktopSession, EXECUTABLE, sleep } = await vite.ssrLoadModule('/tests/support/desktop.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');

const LONG = Number(process.argv[2] ?? 10);
const FORMATS = (process.argv[3] ?? 'flac,wav').split(',');
const NAME = 'Twelve';
const TEMPOS = [60, 72, 84, 90, 96, 108, 120, 132, 144, 150, 168, 180];
const SCHEME = {
  name: NAME,
  presets: [],
  balls: TEMPOS.map((bpm, i) => ({
    x: (i + 0.5) / 12,
    length: 0.2 + 0.05 * (i % 6),
    material: i,
    bpm,
    seq: i + 1,
  })),
  savedAt: 1,
};

async function exportOnce(session, file, minutes) {
  const started = performance.now();
  const child = spawn(EXECUTABLE, ['--export', file, '--scheme', NAME, '--minutes', `${minutes}`], {
    env: session.env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stdout.on('data', (d) => (out += d));
  child.stderr.on('data', (d) => (err += d));
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  let peakKb = 0;
  let done = false;
  void exited.then(() => (done = true));
  while (!done) {
    const kb = descendants(child.pid).reduce((sum, p) => sum + residentKb(p), 0);
    peakKb = Math.max(peakKb, kb);
    await sleep(50);
  }
  const code = await exited;
  const wall = (performance.now() - started) / 1000;
  if (code !== 0) throw new Error(`export of ${file} ended with ${code}: ${err.trim()}`);
  const seconds = Number(out.trim().split('\t')[1]?.replace(' s', ''));
  const bytes = statSync(file).size;
  rmSync(file);
  return { seconds, wall, speed: seconds / wall, peakMb: peakKb / 1024, bytes };
}

const session = await DesktopSession.start();
const rows = [];
try {
  await session.seedLocalStorage({ [KEYS.schemes]: JSON.stringify([SCHEME]) });
  for (const ext of FORMATS) {
    const short = await exportOnce(session, join(session.home, `short.${ext}`), 1);
    const long = await exportOnce(session, join(session.home, `long.${ext}`), LONG);
    rows.push({ ext, short, long });
  }
} finally {
  await session.stop();
  await vite.close();
}

const f = (x, digits = 1) => x.toFixed(digits);
for (const { ext, short, long } of rows) {
  console.log(`twelve balls to ${ext.toUpperCase()}:`);
  for (const [label, r] of [
    ['1 min ', short],
    [`${LONG} min`, long],
  ]) {
    console.log(
      `  ${label}: ${f(r.seconds)} s of sound in ${f(r.wall)} s = ${f(r.speed)} × real time, ` +
        `peak ${f(r.peakMb, 0)} MB, file ${f(r.bytes / 1048576)} MB`,
    );
  }
  console.log(
    `  ${LONG} min / 1 min: speed ${f(long.speed / short.speed, 2)}, peak memory ${f(long.peakMb / short.peakMb, 2)}`,
  );
}
