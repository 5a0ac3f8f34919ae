#!/usr/bin/env node
// Rewrites a finished WAVE file (as sox wrote it) into the form the
// application ships: a plain fmt chunk (integer PCM, or IEEE float with the
// fact chunk that format requires), a LIST/INFO chunk that names the
// recording's source and licence, and the unchanged sample data.
//
// usage: pack.mjs IN.wav OUT.wav TITLE SOURCE COPYRIGHT COMMENT
import { readWav, writeWav } from './wav.mjs';

const [input, output, title, source, copyright, comment] = process.argv.slice(2);
if (comment === undefined) {
  console.error('usage: pack.mjs IN.wav OUT.wav TITLE SOURCE COPYRIGHT COMMENT');
  process.exit(2);
}
const wav = readWav(input);
const float = wav.format === 3;
if (!(float && wav.bits === 32) && !(wav.format === 1 && wav.bits === 16)) {
  throw new Error(`${input}: expected 16-bit PCM or 32-bit float, got ${wav.format}/${wav.bits}`);
}
writeWav(output, {
  float,
  channels: wav.channels.length,
  rate: wav.rate,
  bits: wav.bits,
  sampleBytes: wav.dataBytes.subarray(0, wav.frames * wav.blockAlign),
  info: [
    ['INAM', title],
    ['IART', source],
    ['ICOP', copyright],
    ['ICMT', comment],
    ['ISFT', 'FluidSynth, SoX, tools/make-samples.sh'],
  ],
});
