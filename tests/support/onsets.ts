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

// Places every click exactly by matching its opening to the first click's:
// the lag of the largest normalised correlation within ±search samples.
// Normalising keeps a louder (accented) click from matching one period of
// its tone early or late.
export function refineOnsets(
  samples: ArrayLike<number>,
  coarse: number[],
  window = 1024,
  search = 64,
): number[] {
  const first = coarse[0]!;
  const template = Array.from({ length: window }, (_, k) => samples[first - search + k] ?? 0);
  return coarse.map((onset) => {
    let best = 0;
    let bestScore = -Infinity;
    for (let lag = -search; lag <= search; lag++) {
      let dot = 0;
      let energy = 0;
      const from = onset - search + lag;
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
