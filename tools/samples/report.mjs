#!/usr/bin/env node
// Checks the recordings of every zone, measures their root pitches and
// writes the table the audio engine plays them by.
//
// usage: report.mjs [SAMPLES_DIR [TABLE.ts]]   (default web/samples; the
//        table is written only when its path is given)
//
// For every file it verifies the container (RIFF WAVE, 44,100 frames a
// second, mono 16-bit PCM) and that the strike starts at the first frames,
// then prints the frame count, duration, size, peak and the root: the
// frequency the recording sounds at its own speed, which the audio engine
// divides into a note's frequency to get the playback rate.
//
// How each root is taken (stretch of the recording, band searched, and
// which partial stands for the pitch) is fixed per instrument in roots.mjs,
// so the numbers can be checked again at any time; the unit tests measure
// them the same way against the table. Where the root must also be the
// loudest partial (`loudest`), that is checked too; for the bell, whose
// notes must land on pitch however long they ring, an A4 is also played
// from the zone the engine would choose, the way the sample voice plays it
// (rate 440 / root, held for a quarter of the ring and then falling
// exponentially) for short and long rings, and the loudest frequency of the
// result must be within 10 cents of 440 Hz. Exits with 1 on any mismatch.
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { readWav } from './wav.mjs';
import { findPeaks } from './measure-root.mjs';
import { INSTRUMENTS, ROOTS, ZONE_TARGETS, rootPartial } from './roots.mjs';

// The sample voice's playback of one note: linear interpolation at the
// given rate, the level held for a quarter of the ring (at least 10 ms),
// then an exponential fall to 0.0001 at the end of the ring.
function playNote(wav, rate, ring) {
  const frames = Math.min(
    Math.floor((wav.frames - 1) / rate),
    Math.round((ring + 0.05) * wav.rate),
  );
  const hold = Math.max(0.01, ring * 0.25);
  const channels = wav.channels.map((ch) => {
    const out = new Float32Array(frames);
    for (let i = 0; i < frames; i++) {
      const p = i * rate;
      const k = Math.floor(p);
      const f = p - k;
      const t = i / wav.rate;
      const gain = t <= hold ? 1 : t >= ring ? 0 : 0.0001 ** ((t - hold) / (ring - hold));
      out[i] = (ch[k] * (1 - f) + ch[Math.min(k + 1, ch.length - 1)] * f) * gain;
    }
    return out;
  });
  return { rate: wav.rate, frames, channels };
}

const dir = process.argv[2] ?? 'web/samples';
const tablePath = process.argv[3];
let failures = 0;
let total = 0;
let compressed = 0;
let seconds = 0;
const fail = (file, message) => {
  failures++;
  console.log(`FAIL ${file}: ${message}`);
};
const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
const noteName = (hz) => {
  const midi = 69 + 12 * Math.log2(hz / 440);
  const n = Math.round(midi);
  const cents = Math.round((midi - n) * 100);
  return `${names[n % 12]}${Math.floor(n / 12) - 1}${cents >= 0 ? '+' : ''}${cents}c`;
};
// The zone nearest a frequency in log frequency, as the engine chooses.
const nearest = (hz) =>
  ZONE_TARGETS.reduce(
    (best, root, z) =>
      Math.abs(Math.log2(hz / root)) < Math.abs(Math.log2(hz / ZONE_TARGETS[best])) ? z : best,
    0,
  );

const measured = new Map();
for (const r of ROOTS) {
  const path = join(dir, r.file);
  const wav = readWav(path);
  total += wav.fileSize;
  seconds += wav.frames / wav.rate;
  compressed += brotliCompressSync(readFileSync(path)).length;
  if (wav.rate !== 44100) fail(r.file, `rate ${wav.rate}`);
  if (wav.channels.length !== 1) fail(r.file, `${wav.channels.length} channels`);
  if (wav.tag !== 1 || wav.bits !== 16) fail(r.file, `format tag ${wav.tag}, ${wav.bits} bits`);
  let peak = 0;
  for (const ch of wav.channels) for (const v of ch) peak = Math.max(peak, Math.abs(v));
  // The attack: the first frame at a tenth of the peak (-20 dB), within
  // 10 ms, or two periods of the root for a tone too low to rise faster.
  let attack = -1;
  for (let i = 0; i < wav.frames && attack < 0; i++) {
    for (const ch of wav.channels) if (Math.abs(ch[i]) >= peak / 10) attack = i;
  }
  if (attack > Math.max(441, (2 * wav.rate) / r.target))
    fail(r.file, `attack only at frame ${attack}`);
  const partial = rootPartial(wav, r);
  const { peaks: all } = findPeaks(wav, { ...r, low: 20, high: 20000 });
  const root = partial / r.divide;
  measured.set(r.file, root);
  if (r.loudest && Math.abs(all[0].hz - partial) > 0.01) {
    fail(
      r.file,
      `root partial ${partial.toFixed(2)} Hz is not the loudest (${all[0].hz.toFixed(2)} Hz)`,
    );
  }
  // A zone tuned more than a quarter tone off its target would move the
  // boundaries between zones away from the half octave.
  const off = 1200 * Math.log2(root / r.target);
  if (Math.abs(off) > 50) fail(r.file, `root ${root.toFixed(2)} Hz is ${off.toFixed(0)} cents off`);
  const played = [];
  if (r.playback && nearest(440) === r.zone) {
    // Rings from the fastest tempo (300 BPM: 0.44 s) to the longest (7 s).
    for (const ring of [0.44, 1, 2.2, 7]) {
      const note = playNote(wav, 440 / root, ring);
      const top = findPeaks(note, {
        from: 0,
        length: note.frames / note.rate,
        low: 20,
        high: 20000,
      }).peaks[0];
      const cents = 1200 * Math.log2(top.hz / 440);
      played.push(
        `${ring} s ring: ${top.hz.toFixed(2)} Hz (${cents >= 0 ? '+' : ''}${cents.toFixed(1)}c)`,
      );
      if (Math.abs(cents) > 10)
        fail(r.file, `A4 with a ${ring} s ring sounds at ${top.hz.toFixed(2)} Hz`);
    }
  }
  const chunks = wav.chunks.map((c) => c.id.trim()).join(',');
  console.log(
    `${r.file.padEnd(16)} ${String(wav.frames).padStart(7)} frames ` +
      `${(wav.frames / wav.rate).toFixed(3)} s ${String(wav.fileSize).padStart(7)} bytes ` +
      `peak ${(20 * Math.log10(peak)).toFixed(2)} dBFS attack@${attack} [${chunks}]`,
  );
  console.log(
    `${''.padEnd(16)} root ${root.toFixed(2)} Hz (${noteName(root)}): ${r.what}; ` +
      `measured ${partial.toFixed(2)} Hz${r.divide > 1 ? ` / ${r.divide}` : ''} from ` +
      `${r.from.toFixed(3)} s; loudest peak there ${all[0].hz.toFixed(2)} Hz`,
  );
  if (played.length)
    console.log(`${''.padEnd(16)} A4 played at rate 440/root: ${played.join('; ')}`);
}
console.log(
  `${ROOTS.length} recordings, ${seconds.toFixed(2)} s, ${total} bytes ` +
    `(${compressed} bytes compressed with brotli, as the executable holds them)`,
);
if (failures) {
  console.log(`${failures} problem(s)`);
  process.exit(1);
}

if (tablePath) {
  const lines = [
    '// The recordings of every recorded instrument, lowest zone first, each with',
    '// the root it sounds at its own speed as measured from the recording.',
    '// Written by tools/make-samples.sh (tools/samples/report.mjs); remake the',
    '// recordings rather than editing it.',
    "import type { SampleZone } from './types';",
    '',
    'export const RECORDED_ZONES: Readonly<Record<string, readonly SampleZone[]>> = {',
  ];
  for (const instrument of INSTRUMENTS) {
    // Quoted only where a name is no identifier, as the formatter writes it.
    const key = /^[a-z]+$/.test(instrument.name) ? instrument.name : `'${instrument.name}'`;
    lines.push(`  ${key}: [`);
    for (const r of ROOTS.filter((rule) => rule.name === instrument.name)) {
      lines.push(
        `    { url: './samples/${r.file}', root: ${Number(measured.get(r.file).toFixed(2))} },`,
      );
    }
    lines.push('  ],');
  }
  lines.push('};', '');
  writeFileSync(tablePath, lines.join('\n'));
  console.log(`wrote ${tablePath}`);
}
