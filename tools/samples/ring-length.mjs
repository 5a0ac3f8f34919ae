#!/usr/bin/env node
// How many frames of a strike to keep: from START to the last frame whose
// level is above THRESHOLD_DB below the peak, at most MAX_S seconds. Past
// that point the ring is inaudible under the next beat, and every second
// kept costs memory once decoded.
//
// usage: ring-length.mjs FILE.wav START_FRAME THRESHOLD_DB MAX_S
import { readWav } from './wav.mjs';

const [file, start, thresholdDb, maxSeconds] = process.argv.slice(2);
if (maxSeconds === undefined) {
  console.error('usage: ring-length.mjs FILE.wav START_FRAME THRESHOLD_DB MAX_S');
  process.exit(2);
}
const wav = readWav(file);
const from = Number(start);
let peak = 0;
for (const ch of wav.channels) for (const v of ch) peak = Math.max(peak, Math.abs(v));
const limit = peak * 10 ** (Number(thresholdDb) / 20);
let last = from;
for (const ch of wav.channels) {
  for (let i = wav.frames - 1; i > last; i--) {
    if (Math.abs(ch[i]) > limit) {
      last = i;
      break;
    }
  }
}
const cap = Math.round(Number(maxSeconds) * wav.rate);
console.log(Math.max(1, Math.min(last + 1 - from, cap)));
