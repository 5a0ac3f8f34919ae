#!/usr/bin/env node
// Measures the pitch a recording sounds at its own speed: the frequency of
// its strongest frequency peak inside a search band, over a stretch of the
// sound after the strike noise has died down.
//
// usage: measure-root.mjs FILE.wav [FROM_S [LENGTH_S [LOW_HZ [HIGH_HZ [PEAKS]]]]]
//   FROM_S    where the analysed stretch starts (default 0.05 s)
//   LENGTH_S  its length (default: to the end, at most 2 s); shorter stretches
//             are zero-padded
//   LOW_HZ, HIGH_HZ  the band in which the root peak is looked for
//   PEAKS     how many of the strongest peaks to list (default 8)
//
// Method: mean of the channels, Hann window, FFT zero-padded to at least
// eight times the stretch, then the peak bin refined by fitting a parabola
// through the log magnitudes of it and its two neighbours. With that padding
// the estimate is accurate to far better than a cent for a clear partial.
import { fft } from '../../tests/support/fft.mjs';
import { readWav, mono } from './wav.mjs';

export function findPeaks(wav, { from = 0.05, length, low = 20, high = 20000 } = {}) {
  const x = mono(wav);
  const start = Math.min(x.length - 1, Math.round(from * wav.rate));
  const avail = x.length - start;
  const len = Math.min(avail, Math.round((length ?? 2) * wav.rate));
  let n = 1;
  while (n < len * 8) n <<= 1;
  const re = new Float64Array(n);
  const im = new Float64Array(n);
  for (let i = 0; i < len; i++) {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (len - 1));
    re[i] = x[start + i] * w;
  }
  fft(re, im);
  const mag = new Float64Array(n / 2);
  for (let k = 0; k < n / 2; k++) mag[k] = Math.log(Math.hypot(re[k], im[k]) + 1e-20);
  const binHz = wav.rate / n;
  // Local maxima that stand out from their neighbourhood (a main lobe of the
  // Hann window spans 2 bins of the unpadded transform, 16 padded bins).
  const peaks = [];
  const reach = Math.max(2, Math.round(n / len) * 2);
  for (let k = 2; k < n / 2 - 2; k++) {
    const f = k * binHz;
    if (f < low || f > high) continue;
    if (!(mag[k] > mag[k - 1] && mag[k] >= mag[k + 1])) continue;
    let isMax = true;
    for (let d = 1; d <= reach && isMax; d++) {
      if ((k - d >= 0 && mag[k - d] > mag[k]) || (k + d < mag.length && mag[k + d] > mag[k]))
        isMax = false;
    }
    if (!isMax) continue;
    const a = mag[k - 1];
    const b = mag[k];
    const c = mag[k + 1];
    const delta = (0.5 * (a - c)) / (a - 2 * b + c);
    const level = b - 0.25 * (a - c) * delta;
    peaks.push({ hz: (k + delta) * binHz, db: (20 * level) / Math.LN10 });
  }
  peaks.sort((p, q) => q.db - p.db);
  return { peaks, windowFrames: len, fftSize: n };
}

const isMain = import.meta.url === `file://${process.argv[1]}`;
if (isMain) {
  const [file, from, length, low, high, count] = process.argv.slice(2);
  if (!file) {
    console.error(
      'usage: measure-root.mjs FILE.wav [FROM_S [LENGTH_S [LOW_HZ [HIGH_HZ [PEAKS]]]]]',
    );
    process.exit(2);
  }
  const wav = readWav(file);
  const opts = {
    from: from === undefined ? 0.05 : Number(from),
    length: length === undefined ? undefined : Number(length),
    low: low === undefined ? 20 : Number(low),
    high: high === undefined ? 20000 : Number(high),
  };
  const all = findPeaks(wav, { ...opts, low: 20, high: 20000 });
  const band = findPeaks(wav, opts);
  const top = all.peaks[0].db;
  const note = (hz) => {
    const m = 69 + 12 * Math.log2(hz / 440);
    const r = Math.round(m);
    const names = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B'];
    const cents = Math.round((m - r) * 100);
    return `${names[r % 12]}${Math.floor(r / 12) - 1}${cents >= 0 ? '+' : ''}${cents}c`;
  };
  console.log(
    `${file}: window ${(band.windowFrames / wav.rate).toFixed(3)} s from ${opts.from} s, FFT ${band.fftSize}`,
  );
  for (const p of all.peaks.slice(0, Number(count ?? 8))) {
    console.log(
      `  peak ${p.hz.toFixed(2).padStart(9)} Hz  ${(p.db - top).toFixed(1).padStart(6)} dB  ${note(p.hz)}`,
    );
  }
  const root = band.peaks[0];
  console.log(
    `root ${root.hz.toFixed(2)} Hz (${note(root.hz)}), strongest peak in ${opts.low}-${opts.high} Hz`,
  );
}
