#!/usr/bin/env node
// Synthesises the sustained body of a large pitched gong, for the gong
// recording: no sound font that Debian ships has a gong, so its ringing tone
// is built here and the crash of the metal comes from a real cymbal mixed in
// by make-samples.sh.
//
// The model follows what a big hand-hammered gong does after a soft mallet
// stroke: a strong hum at the pitch, a handful of inharmonic modes above it,
// each split into two close frequencies that beat slowly against each other
// (the plate is not perfectly round), and upper modes that swell for a
// moment after the stroke as energy flows up from the hum before they decay.
// Everything is fixed, so every run writes the same samples.
//
// usage: gong-body.mjs OUT.wav FUNDAMENTAL_HZ SECONDS
import { writeWav } from './wav.mjs';

const [out, fundamental, seconds] = process.argv.slice(2);
if (seconds === undefined) {
  console.error('usage: gong-body.mjs OUT.wav FUNDAMENTAL_HZ SECONDS');
  process.exit(2);
}
const rate = 44100;
const f0 = Number(fundamental);
const frames = Math.round(Number(seconds) * rate);

// ratio to the hum, peak level, time to fall by 60 dB, rise time of the
// swell (0 = sounds at once), beat between the two halves of the mode in Hz
const MODES = [
  [1.0, 1.0, 9.0, 0, 0.45],
  [2.02, 0.42, 5.5, 0.04, 0.7],
  [2.98, 0.28, 4.0, 0.12, 1.1],
  [4.16, 0.22, 3.0, 0.2, 1.6],
  [5.43, 0.15, 2.2, 0.25, 2.3],
  [6.16, 0.16, 1.8, 0.3, 2.9],
  [7.9, 0.09, 1.3, 0.3, 3.7],
  [10.3, 0.06, 0.9, 0.3, 4.4],
];
const ATTACK = 0.006; // the soft mallet: a short rise instead of a click

const left = new Float32Array(frames);
const right = new Float32Array(frames);
MODES.forEach(([ratio, level, t60, rise, beat], m) => {
  const f = f0 * ratio;
  const k = Math.log(1000) / t60;
  // The stronger half sits on the mode's own frequency and the weaker one a
  // little above it, so the beating never cancels the tone completely. Each
  // half has its own fixed phase and leans to its own side, so the beating
  // moves gently between the channels.
  const halves = [
    [f, 0.3 + 0.7 * m, 0.6, 0.4],
    [f + beat, 1.1 + 1.3 * m, 0.21, 0.39],
  ];
  for (let i = 0; i < frames; i++) {
    const t = i / rate;
    let env = level * Math.exp(-k * t) * Math.min(1, t / ATTACK);
    if (rise > 0) env *= 1 - Math.exp(-t / rise);
    if (env < 1e-7) continue;
    for (const [hz, phase, l, r] of halves) {
      const v = env * Math.sin(2 * Math.PI * hz * t + phase);
      left[i] += v * l;
      right[i] += v * r;
    }
  }
});

const bytes = Buffer.alloc(frames * 8);
for (let i = 0; i < frames; i++) {
  bytes.writeFloatLE(left[i] * 0.25, i * 8);
  bytes.writeFloatLE(right[i] * 0.25, i * 8 + 4);
}
writeWav(out, { float: true, channels: 2, rate, bits: 32, sampleBytes: bytes });
