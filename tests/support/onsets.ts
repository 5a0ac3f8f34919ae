// Finding clicks in a recording: where each starts, to the sample, and what
// pitch the recording carries.

// Sample indices where the sound rises above `threshold` after at least
// `gap` samples below it.
export function coarseOnsets(samples: ArrayLike<number>, threshold: number, gap: number): number[] {
  const onsets: number[] = [];
  let quiet = gap;
  for (let i = 0; i < samples.length; i++) {
    if (Math.abs(samples[i]!) >= threshold) {
      if (quiet >= gap) onsets.push(i);
      quiet = 0;
    } else {
      quiet++;
    }
  }
  return onsets;
}

// Places every click exactly: the first sample where the sound reaches a
// small fraction of that click's own peak. Measured against each click's
// own level, a louder (accented) click of the same shape is found at the
// same point of its rise, not a period of its tone earlier.
export function levelOnsets(
  samples: ArrayLike<number>,
  coarse: number[],
  fraction = 0.05,
  before = 256,
  span = 1024,
): number[] {
  return coarse.map((onset) => {
    const from = Math.max(0, onset - before);
    const to = Math.min(samples.length, onset + span);
    let peak = 0;
    for (let i = from; i < to; i++) peak = Math.max(peak, Math.abs(samples[i]!));
    for (let i = from; i < to; i++) if (Math.abs(samples[i]!) >= fraction * peak) return i;
    return onset;
  });
}

// Refines onsets found by level to the sample: each click's opening is
// matched (normalised correlation, so loudness does not matter) against a
// click from the middle of the recording, well after the sound device has
// settled, within ±search samples.
export function matchOnsets(
  samples: ArrayLike<number>,
  onsets: number[],
  window = 2048,
  lead = 64,
  search = 8,
): number[] {
  const reference = onsets[Math.floor(onsets.length / 2)]!;
  const template = Array.from({ length: window }, (_, k) => samples[reference - lead + k] ?? 0);
  return onsets.map((onset) => {
    let best = 0;
    let bestScore = -Infinity;
    for (let lag = -search; lag <= search; lag++) {
      let dot = 0;
      let energy = 0;
      const from = onset - lead + lag;
      for (let k = 0; k < window; k++) {
        const v = samples[from + k] ?? 0;
        dot += template[k]! * v;
        energy += v * v;
      }
      const score = energy > 0 ? dot / Math.sqrt(energy) : -Infinity;
      if (score > bestScore) {
        bestScore = score;
        best = lag;
      }
    }
    return onset + best;
  });
}

// Index of the loudest sample within [from, to).
export function peakIndex(samples: ArrayLike<number>, from: number, to: number): number {
  let best = from;
  for (let i = from; i < Math.min(to, samples.length); i++) {
    if (Math.abs(samples[i]!) > Math.abs(samples[best]!)) best = i;
  }
  return best;
}

// The strongest frequency of a stretch of samples (Hann window, DFT over a
// band of candidate frequencies with parabolic refinement).
export function strongestFrequency(
  samples: ArrayLike<number>,
  rate: number,
  from: number,
  length: number,
  minHz = 50,
  maxHz = 4000,
  stepHz = 1,
): number {
  const x = Float64Array.from({ length }, (_, n) => {
    const w = 0.5 - 0.5 * Math.cos((2 * Math.PI * n) / (length - 1));
    return (samples[from + n] ?? 0) * w;
  });
  const power = (hz: number) => {
    let re = 0;
    let im = 0;
    const w = (2 * Math.PI * hz) / rate;
    for (let n = 0; n < length; n++) {
      re += x[n]! * Math.cos(w * n);
      im -= x[n]! * Math.sin(w * n);
    }
    return re * re + im * im;
  };
  let bestHz = minHz;
  let best = -1;
  for (let hz = minHz; hz <= maxHz; hz += stepHz) {
    const p = power(hz);
    if (p > best) {
      best = p;
      bestHz = hz;
    }
  }
  const a = power(bestHz - stepHz);
  const c = power(bestHz + stepHz);
  const shift = (0.5 * (a - c)) / (a - 2 * best + c);
  return bestHz + (Number.isFinite(shift) ? shift * stepHz : 0);
}
