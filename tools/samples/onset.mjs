#!/usr/bin/env node
// Prints the frame at which a rendered strike begins: the first frame whose
// level (largest over the channels) exceeds THRESHOLD_DB relative to the
// recording's peak, moved back by LEAD frames so that the very first rise of
// the waveform is kept. Cutting there makes the strike start at frame 0 of
// the finished recording, so a beat sounds exactly when it is scheduled.
//
// usage: onset.mjs FILE.wav [THRESHOLD_DB [LEAD]]   (defaults -30 dB, 4 frames)
import { readWav } from './wav.mjs';

const [file, thresholdDb = '-30', lead = '4'] = process.argv.slice(2);
const wav = readWav(file);
let peak = 0;
for (const ch of wav.channels) for (const v of ch) peak = Math.max(peak, Math.abs(v));
const limit = peak * 10 ** (Number(thresholdDb) / 20);
let first = 0;
search: for (let i = 0; i < wav.frames; i++) {
  for (const ch of wav.channels) {
    if (Math.abs(ch[i]) > limit) {
      first = i;
      break search;
    }
  }
}
console.log(Math.max(0, first - Number(lead)));
