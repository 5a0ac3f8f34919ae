// The last stage of the output: a limiter that keeps every sample below
// full scale, however many balls strike at once.
//
// A ball alone peaks near 0.69 (an accented bell); two balls striking
// together already pass 1, and twelve in phase reach 5. Below the knee the
// limiter passes the sound untouched, so one ball sounds exactly as loud as
// without it. Above the knee the riding limiter (`GainRider`, run in an
// audio worklet) turns the whole sound down by one gain; where no worklet
// runs, and for the few crests the gain has not yet caught, a fixed bend
// applied sample by sample takes the level smoothly towards a ceiling it
// never reaches. Neither looks ahead: a dynamics compressor would need a
// look-ahead delay (6 ms in Chromium) that moves every beat off the clock
// the stage swings by, and a gain following the count of balls would still
// clip when their strikes happen to line up.

// Below this level a sample passes unchanged: above the peak of every
// single ball, of any instrument, chord and accent.
export const LIMIT_KNEE = 0.7;
// No sample leaves the limiter at or above this level.
export const LIMIT_CEILING = 0.97;
// The widest level the curve spans: at most 12 balls of 3-note chords,
// accented, in phase, stay below it; anything louder is held at the curve's
// end, still below the ceiling.
export const LIMIT_RANGE = 16;
// Odd, so that silence falls on a point of the curve; at this density the
// straight part is reproduced exactly and the bend to within 1e-6.
export const LIMIT_POINTS = 16385;

// A level a above `knee`, bent towards `ceiling` without reaching it. The
// bend u / (1 + u) leaves the knee with slope 1 and approaches 1 without
// reaching it for any finite level (tanh would: it rounds to 1 in doubles
// from about 19 on): no corner where the bend starts, and the ceiling is
// never touched.
function bend(a: number, knee: number, ceiling: number): number {
  const room = ceiling - knee;
  const u = (a - knee) / room;
  return knee + (room * u) / (1 + u);
}

/** The limiter's output for one input sample. */
export function limitSample(x: number): number {
  const a = Math.abs(x);
  if (!(a > LIMIT_KNEE)) return Number.isNaN(x) ? 0 : x;
  return Math.sign(x) * bend(a, LIMIT_KNEE, LIMIT_CEILING);
}

// The bend above, applied sample by sample, reshapes every crest of a wave
// that passes the knee, and the harmonics of those reshaped crests (folded
// back below half the sample rate) are heard as faint broadband ticks
// above 8 kHz, some 20 dB over the bells' own highs, wherever two accented
// bells overlap. Where the page can run an audio worklet, the limiter
// instead rides one gain over the sound: it drops at once when a level
// passes the knee, settles within a millisecond and recovers slowly, so a
// crest is turned down whole with the rest of its wave rather than bent.
// Below the knee the gain is exactly 1.

/** The riding gain brings a level at the knee or above towards this. */
export const RIDE_CEILING = 0.85;
// The gain settles this fast on a louder level (a time constant) ...
export const RIDE_ATTACK = 0.001;
// ... and its measure of the level falls back this slowly.
export const RIDE_RELEASE = 0.3;
// While the gain settles, the first crests of a strike may stand above
// the ride's ceiling; the bend catches them from here, under the strike's
// own attack, and keeps them below LIMIT_CEILING.
export const CATCH_KNEE = 0.93;
/** The worklet processor's registered name. */
export const LIMITER_PROCESSOR = 'zendula-limiter';

/**
 * The riding gain: one gain for every channel, from the loudest of them.
 * Pure, for the worklet and for tests.
 */
export class GainRider {
  private level = 0; // the peak level measured, falling back after a crest
  private gain = 1;
  private readonly attack: number;
  private readonly release: number;

  constructor(sampleRate: number) {
    this.attack = 1 - Math.exp(-1 / (RIDE_ATTACK * sampleRate));
    this.release = Math.exp(-1 / (RIDE_RELEASE * sampleRate));
  }

  /** Limits the frames of `input`'s channels into `output`'s (same lengths; a missing input is silence). */
  process(input: readonly Float32Array[], output: readonly Float32Array[]): void {
    const frames = output[0]?.length ?? 0;
    for (let i = 0; i < frames; i++) {
      let peak = 0;
      for (const channel of input) {
        const a = Math.abs(channel[i]!);
        if (a > peak) peak = a;
      }
      if (!(peak === peak)) peak = 0; // NaN
      this.level = Math.max(peak, this.level * this.release);
      const target =
        this.level > LIMIT_KNEE ? bend(this.level, LIMIT_KNEE, RIDE_CEILING) / this.level : 1;
      this.gain = target < this.gain ? this.gain + (target - this.gain) * this.attack : target;
      for (let c = 0; c < output.length; c++) {
        const x = input[c]?.[i] ?? 0;
        const y = x === x ? x * this.gain : 0;
        const a = Math.abs(y);
        output[c]![i] = a > CATCH_KNEE ? Math.sign(y) * bend(a, CATCH_KNEE, LIMIT_CEILING) : y;
      }
    }
  }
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
