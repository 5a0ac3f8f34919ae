// The last stage of the output: a limiter that keeps every sample below
// full scale, however many balls strike at once.
//
// A ball alone peaks near 0.68 (an accented bell); two balls striking
// together already pass 1, and twelve in phase reach 5. The riding gain
// before it (gain-ride.ts) turns such sums down ahead of time to the knee,
// by at most 6 dB, so this is a guard for what is left: a full stage, and
// what no plan foresaw. Below the knee the
// limiter passes the sound untouched, so one ball sounds exactly as loud as
// without it; above the knee the level bends smoothly towards a ceiling it
// never reaches. The bend is a fixed curve applied sample by sample, with
// no look-ahead: a dynamics compressor would need a look-ahead delay (6 ms
// in Chromium) that moves every beat off the clock the stage swings by.
// But a bent crest's harmonics are heard as faint ticks, which is why the
// ride keeps crests from reaching it.

// Below this level a sample passes unchanged: well above the peak of every
// single ball, of any instrument, chord and accent.
export const LIMIT_KNEE = 0.9;
// No sample leaves the limiter at or above this level.
export const LIMIT_CEILING = 0.97;
// The widest level the curve spans: at most 12 balls of 3-note chords,
// accented, in phase, stay below it; anything louder is held at the curve's
// end, still below the ceiling.
export const LIMIT_RANGE = 16;
// Odd, so that silence falls on a point of the curve; at this density the
// straight part is reproduced exactly and the bend to within 1e-6.
export const LIMIT_POINTS = 16385;

/** The limiter's output for one input sample. */
export function limitSample(x: number): number {
  const a = Math.abs(x);
  if (!(a > LIMIT_KNEE)) return Number.isNaN(x) ? 0 : x;
  // u / (1 + u) leaves the knee with slope 1 and approaches 1 without
  // reaching it for any finite level (tanh would: it rounds to 1 in doubles
  // from about 19 on): no corner where the bend starts, and the ceiling is
  // never touched.
  const room = LIMIT_CEILING - LIMIT_KNEE;
  const u = (a - LIMIT_KNEE) / room;
  return Math.sign(x) * (LIMIT_KNEE + (room * u) / (1 + u));
}

/**
 * What the limiter takes off a sample, as a wave-shaping curve: the curve's
 * input runs from −1 to 1 and stands for levels from −LIMIT_RANGE to
 * LIMIT_RANGE, so the signal is scaled down by LIMIT_RANGE before it. Below
 * the knee every point is exactly 0.
 */
export function limiterCurve(
  points = LIMIT_POINTS,
  range = LIMIT_RANGE,
): Float32Array<ArrayBuffer> {
  const curve = new Float32Array(points);
  const half = (points - 1) / 2;
  for (let i = 0; i < points; i++) {
    const x = range * ((i - half) / half);
    curve[i] = limitSample(x) - x;
  }
  return curve;
}

export interface Limiter {
  input: AudioNode;
  output: AudioNode;
}

/**
 * The limiter's nodes: connect to `input`, take the limited sound from
 * `output`. The sound itself passes straight through, and the shaper adds
 * only what the bend takes off. A shaper passing the whole sound would
 * round every quiet sample to the resolution of its curve's input (about
 * 2e-6 here); this way a sample below the knee comes out bit for bit.
 */
export function createLimiter(ctx: BaseAudioContext): Limiter {
  const input = ctx.createGain();
  const output = ctx.createGain();
  input.connect(output);
  const scale = ctx.createGain();
  // A power of two: the scaling adds no rounding of its own.
  scale.gain.value = 1 / LIMIT_RANGE;
  const shaper = ctx.createWaveShaper();
  shaper.curve = limiterCurve();
  shaper.oversample = 'none';
  input.connect(scale).connect(shaper).connect(output);
  return { input, output };
}
