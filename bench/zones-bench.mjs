// The recordings' key zones against the scale, and what they cost. Run after
// `make build`:   node bench/zones-bench.mjs
//
// For every recorded instrument and every one of the 26 tones: the zone the
// engine chooses (nearest root in log frequency, by the table) and the rate
// the sample voice sets (clamped); the pitch that plays is the root measured
// from that zone's file (by the rule tools/samples/report.mjs measures it
// with, not the table's figure) times the rate. Reported: how many tones
// play within 10 cents of their pitch, and the largest rate away from 1, in
// semitones. Then the cost: the recordings' bytes as files and as the
// executable holds them (brotli), the decoded memory of one instrument (mono
// float at 48 kHz, the usual sound-card rate), and the Debian package's size
// (built here) against its budget of 8 MB (8,000,000 bytes). Memory at rest beside the
// reference is in cost-bench.mjs.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { brotliCompressSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { measureRoot, ROOTS } from '../tools/samples/roots.mjs';
import { readWav } from '../tools/samples/wav.mjs';
import { moduleLoader, REPO_ROOT } from '../tests/support/sources.mjs';

const PACKAGE_BUDGET = 8e6;
const NAMES = [
  'Wood',
  'Bell',
  '',
  'Triangle',
  'Deep Bell',
  '',
  '',
  '',
  'Marimba',
  'Cowbell',
  'Timpani',
  'Gong',
];

const vite = await moduleLoader();
const { SAMPLE_MAP } = await vite.ssrLoadModule('/web/audio/recordings/sample-map.ts');
const { nearestZone } = await vite.ssrLoadModule('/web/audio/recordings/zones.ts');
const { playbackRate } = await vite.ssrLoadModule('/web/audio/voice-plans.ts');
const { TONE_FREQUENCIES } = await vite.ssrLoadModule('/web/stage/scales.ts');
await vite.close();

const samples = (url) => fileURLToPath(new URL(url, new URL('web/', `file://${REPO_ROOT}`)));
const measured = new Map();
const lines = [];
let allInTune = 0;
SAMPLE_MAP.forEach((zones, material) => {
  if (!zones) return;
  const roots = zones.map((z) => z.root);
  const heard = zones.map((zone) => {
    const file = zone.url.split('/').pop();
    const rule = ROOTS.find((r) => r.file === file);
    const wav = readWav(samples(zone.url));
    const root = measureRoot(wav, rule);
    measured.set(file, { root, frames: wav.frames, rate: wav.rate });
    return root;
  });
  let inTune = 0;
  let widest = 0;
  for (const frequency of TONE_FREQUENCIES) {
    const z = nearestZone(roots, frequency);
    const rate = playbackRate(frequency, roots[z]);
    const cents = 1200 * Math.log2((heard[z] * rate) / frequency);
    if (Math.abs(cents) <= 10) inTune++;
    widest = Math.max(widest, Math.abs(12 * Math.log2(rate)));
  }
  allInTune += inTune;
  const seconds = zones.reduce((sum, z) => {
    const m = measured.get(z.url.split('/').pop());
    return sum + m.frames / m.rate;
  }, 0);
  const decodedMiB = (seconds * 48000 * 4) / 1024 / 1024;
  lines.push(
    `${NAMES[material].padEnd(10)} ${inTune}/26 tones within 10 cents; rates within ` +
      `${widest.toFixed(2)} semitones of 1; ${zones.length} zones, ${seconds.toFixed(2)} s, ` +
      `decoded ${decodedMiB.toFixed(2)} MiB`,
  );
});
for (const line of lines) console.log(line);
console.log(`all recorded instruments: ${allInTune} of ${lines.length * 26} pairs within 10 cents`);

const dir = fileURLToPath(new URL('../web/samples/', import.meta.url));
let bytes = 0;
let packed = 0;
for (const name of readdirSync(dir)) {
  const data = readFileSync(dir + name);
  bytes += data.length;
  packed += brotliCompressSync(data).length;
}
console.log(
  `recordings: ${(bytes / 1024 / 1024).toFixed(2)} MiB as files, ` +
    `${(packed / 1024 / 1024).toFixed(2)} MiB compressed in the executable`,
);

// The package of the build just made (CPack reuses the build).
const native = fileURLToPath(new URL('../build/native/', import.meta.url));
execFileSync('cmake', ['--build', native, '--target', 'package'], { stdio: 'ignore' });
const deb = readdirSync(native).find((n) => /^zendula_.*_amd64\.deb$/.test(n));
const size = statSync(native + deb).size;
console.log(
  `package ${deb}: ${(size / 1e6).toFixed(2)} MB; ` +
    `size / budget of 8 MB: ${(size / PACKAGE_BUDGET).toFixed(2)} (goal at most 1)`,
);
