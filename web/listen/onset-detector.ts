// Finds the player's strikes in the microphone's signal: claps, drum
// strokes, plucked and struck notes, a spoken "ta". Each is a sudden rise
// of energy above what was sounding just before, so the detector compares
// a fast envelope (about a millisecond) with a slow one (tens of
// milliseconds): steady noise and a note ringing on raise both alike and
// never trigger, a strike raises only the fast one.
//
// The moment the rise is noticed is a little after the strike began (the
// fast envelope needs to fill), so the onset is then placed where the
// signal first reached a tenth of the strike's peak, looked for in the
// few milliseconds before: that lands within a few samples of the first
// wavefront, which is what a player means by "when I clapped".
//
// Pure and self-contained (no imports): it runs inside the audio worklet
// and in Node's tests alike, on plain blocks of samples.

/** Below this the low end is cut: hum and footfalls are not strikes. */
export const HIGH_PASS_HZ = 150;
/** Fast envelope: short enough to follow a clap's front. */
export const FAST_SECONDS = 0.001;
/**
 * Slow envelope: long enough to stand for "what was sounding", so it falls
 * slowly; but it rises within a few milliseconds, so that a held note is
 * soon what sounds and its own swell is not taken for a second strike.
 */
export const SLOW_FALL_SECONDS = 0.06;
export const SLOW_RISE_SECONDS = 0.01;
/**
 * The fast envelope over the slow one, in energy, that makes a strike:
 * 6 dB. A note struck over one still ringing counts once it is clearly
 * louder than what rings (by about 10 dB, the slow envelope rising too).
 * A ringing note's own ripple, and steady noise's, stay under 3 dB.
 */
export const RISE_RATIO = 4;
/**
 * After the envelopes start (the microphone opened, or a gap in the blocks)
 * they first learn what sounds: the background noise coming in is not a strike.
 */
export const WARM_UP_SECONDS = 0.05;
/** Quietest strike taken, as a peak amplitude (-50 dBFS). */
export const FLOOR = 0.003;
/**
 * Two strikes closer than this are one: a clap's own second crack, a
 * note's attack and its swell. A player's two strokes are never this close.
 */
export const MIN_GAP_SECONDS = 0.015;
/** After noticing a rise, how long the peak is waited for. */
export const PEAK_WAIT_SECONDS = 0.004;
/** How far before the noticed rise its start is looked for. */
export const LOOK_BACK_SECONDS = 0.006;
/** The start of a strike: where the signal first reaches this share of its peak. */
export const FRONT_SHARE = 0.1;
/** ... and stands this much (2 dB) above the loudest of what sounded before. */
export const ABOVE_BEFORE = 1.25;

export interface Onset {
  /** Frame of the context's clock at which the strike began. */
  frame: number;
  /** The strike's peak amplitude (after the high-pass), 0..1 and beyond. */
  level: number;
}

export class OnsetDetector {
  private readonly highPass: number;
  private readonly fastGain: number;
  private readonly slowRise: number;
  private readonly slowFall: number;
  private readonly minGap: number;
  private readonly warmUp: number;
  private readonly peakWait: number;
  private readonly lookBack: number;
  // The last samples' magnitudes, for the look back at a strike's front.
  private readonly recent: Float32Array;
  private lastIn = 0;
  private lastOut = 0;
  private fast = 0;
  private slow = 0;
  private frame = 0;
  // A rise noticed at `pendingAt`, its peak being waited for until
  // `pendingAt + peakWait`.
  private pendingAt = -1;
  private lastOnset = -Infinity;
  // The first frame since the envelopes last started: nothing before it is held.
  private since = 0;

  constructor(readonly rate: number) {
    this.highPass = 1 / (1 + (2 * Math.PI * HIGH_PASS_HZ) / rate);
    this.fastGain = 1 - Math.exp(-1 / (FAST_SECONDS * rate));
    this.slowRise = 1 - Math.exp(-1 / (SLOW_RISE_SECONDS * rate));
    this.slowFall = 1 - Math.exp(-1 / (SLOW_FALL_SECONDS * rate));
    this.minGap = Math.round(MIN_GAP_SECONDS * rate);
    this.warmUp = Math.round(WARM_UP_SECONDS * rate);
    this.peakWait = Math.round(PEAK_WAIT_SECONDS * rate);
    this.lookBack = Math.round(LOOK_BACK_SECONDS * rate);
    // The look back, the wait, and as long again before them for what sounded.
    this.recent = new Float32Array(2 * this.lookBack + this.peakWait + 1);
  }

  /**
   * Takes the next block of samples, which begins at frame `first` of the
   * context's clock (a gap since the last block restarts the envelopes),
   * and gives the strikes whose peak it completed.
   */
  push(block: Float32Array, first: number): Onset[] {
    if (first !== this.frame) this.restart(first);
    const found: Onset[] = [];
    const size = this.recent.length;
    for (let i = 0; i < block.length; i++) {
      const x = block[i]!;
      const y = this.highPass * (this.lastOut + x - this.lastIn);
      this.lastIn = x;
      this.lastOut = y;
      const energy = y * y;
      const before = this.slow;
      this.fast += this.fastGain * (energy - this.fast);
      this.slow += (energy > this.slow ? this.slowRise : this.slowFall) * (energy - this.slow);
      const frame = this.frame++;
      this.recent[frame % size] = Math.abs(y);
      if (this.pendingAt < 0) {
        if (
          frame - this.since >= this.warmUp &&
          frame - this.lastOnset >= this.minGap &&
          this.fast > RISE_RATIO * before &&
          this.fast > FLOOR * FLOOR * 0.5
        ) {
          this.pendingAt = frame;
        }
      } else if (frame - this.pendingAt >= this.peakWait) {
        const onset = this.place(frame);
        this.pendingAt = -1;
        if (onset) {
          found.push(onset);
          this.lastOnset = onset.frame;
        }
      }
    }
    return found;
  }

  // The strike whose rise was noticed at `pendingAt`, now that `now` is
  // the last frame held: its peak, then its front before the rise.
  private place(now: number): Onset | null {
    const size = this.recent.length;
    const from = Math.max(
      this.pendingAt - this.lookBack,
      now - size + 1,
      this.lastOnset + 1,
      this.since,
    );
    let peak = 0;
    for (let f = from; f <= now; f++) peak = Math.max(peak, this.recent[f % size]!);
    if (peak < FLOOR) return null;
    // The front must stand above what sounded before it (steady noise's
    // peaks, a note still ringing), not only above a share of its own peak.
    let before = 0;
    const earliest = Math.max(now - size + 1, this.since);
    for (let f = Math.max(earliest, from - this.lookBack); f < from; f++) {
      before = Math.max(before, this.recent[f % size]!);
    }
    const threshold = Math.max(FRONT_SHARE * peak, ABOVE_BEFORE * before);
    for (let f = from; f <= now; f++) {
      if (this.recent[f % size]! >= threshold) return { frame: f, level: peak };
    }
    return null;
  }

  private restart(first: number): void {
    this.lastIn = 0;
    this.lastOut = 0;
    this.fast = 0;
    this.slow = 0;
    this.pendingAt = -1;
    this.lastOnset = -Infinity;
    this.frame = first;
    this.since = first;
  }
}
