// How loud a note can be, known before it sounds. Every voice builds its
// note from a fixed envelope (a level held or reached after a short attack,
// then an exponential fade), applied to a sine, to the strike noise or to a
// recording whose own level fades too. From those a note's crest is a level
// its samples never pass at any moment of its life: the riding gain
// (gain-ride.ts) adds up the crests of the beats to come and turns the
// whole sound down before their sum would reach the limiter's bend.

/** An upper bound of a note's level over its life, in output units before the master gain. */
export interface NoteCrest {
  start: number;
  // The envelope's peak, reached at or before `holdUntil` and held there.
  peak: number;
  holdUntil: number;
  // From `holdUntil` it falls exponentially to `quiet` at `quietAt` and
  // stays there until the note stops at `stopAt`.
  quiet: number;
  quietAt: number;
  stopAt: number;
  // A recording's own fading level, and the rate it is played at.
  source?: { peaks: RecordingPeaks; rate: number };
}

/** The loudest sample of a recording from each block of `blockSeconds` (its own time) on. */
export interface RecordingPeaks {
  peaks: Float32Array;
  blockSeconds: number;
  frameSeconds: number;
}

// A recording's level is read in blocks of this much of its own time: fine
// enough that its fade after the attack is followed within a block.
export const PEAK_BLOCK_SECONDS = 0.005;

// The strike noise passes a high-pass filter, whose output can stand above
// its input: at most by the sum of its impulse response's magnitudes, 2.8
// for the lowest cutoff any material uses (600 Hz).
export const HIGHPASS_RISE = 3;

/**
 * The loudest sample of a recording's channels from each block on (a
 * running maximum from the end), so that a block's figure bounds every
 * later sample too.
 */
export function recordingPeaks(
  channels: readonly Float32Array[],
  sampleRate: number,
  blockSeconds = PEAK_BLOCK_SECONDS,
): RecordingPeaks {
  const frames = channels[0]?.length ?? 0;
  const block = Math.max(1, Math.round(blockSeconds * sampleRate));
  const peaks = new Float32Array(Math.ceil(frames / block));
  for (const data of channels) {
    for (let i = 0; i < frames; i++) {
      const a = Math.abs(data[i]!);
      const b = Math.floor(i / block);
      if (a > peaks[b]!) peaks[b] = a;
    }
  }
  for (let b = peaks.length - 2; b >= 0; b--) peaks[b] = Math.max(peaks[b]!, peaks[b + 1]!);
  return { peaks, blockSeconds: block / sampleRate, frameSeconds: 1 / sampleRate };
}

/**
 * The crest's level at `t` (at or after its start): never below any sample
 * of the note from `t` on, and never rising with `t`.
 */
export function crestAt(crest: NoteCrest, t: number): number {
  if (t >= crest.stopAt) return 0;
  const since = Math.max(0, t - crest.start);
  let level = crest.peak;
  if (t > crest.holdUntil) {
    const span = crest.quietAt - crest.holdUntil;
    const fall = span > 0 ? Math.min(1, (t - crest.holdUntil) / span) : 1;
    level = crest.peak * (crest.quiet / crest.peak) ** fall;
    if (!(level <= crest.peak)) level = crest.peak;
  }
  const source = crest.source;
  if (source) {
    // A played-back sample between two of the recording's is a mix of
    // them; the block of the earlier one bounds both.
    const { peaks, blockSeconds, frameSeconds } = source.peaks;
    const b = Math.max(0, Math.floor((since * source.rate - frameSeconds) / blockSeconds));
    level *= b < peaks.length ? peaks[b]! : 0;
  }
  return level;
}
