// The picture's clock. The audio clock says when a sample enters the audio
// graph, not when it is heard: the sound server still holds it for its
// output latency. So the stage draws every ball at the audio time less that
// latency and less the user's own trim, and the swing's end is shown when
// its click is heard.
//
// The audio clock also moves in coarse steps (it advances by whole blocks
// as the audio thread renders them), so a frame that read it directly would
// place the balls up to a block off a smooth swing. The smooth clock below
// is advanced by the frames' own timestamps and only pulled towards the
// audio clock a little at every frame.

/** Share of the gap to the audio clock closed at each frame. */
export const CORRECTION_GAIN = 0.05;
/** Behind the audio clock by more than this, the smooth clock jumps to it. */
export const SNAP_BEHIND = 0.05;
/**
 * Ahead of it by more than this, the smooth clock waits for it: the audio
 * clock stands still while the device is suspended, and the picture must
 * then stand still too rather than run on and spring back.
 */
export const MAX_LEAD = 0.05;

/** Most output latency believed: anything above is a misreading. */
export const MAX_OUTPUT_LATENCY = 2;

export class SmoothClock {
  private time: number | null = null;
  private frameMs = 0;

  /** The smooth time at the frame stamped `frameMs`, the audio clock reading `audioNow`. */
  advance(audioNow: number, frameMs: number): number {
    const next = this.peek(audioNow, frameMs);
    this.time = next;
    this.frameMs = frameMs;
    return next;
  }

  /** The smooth time at `nowMs` between frames, without moving the clock. */
  peek(audioNow: number, nowMs: number): number {
    if (this.time === null) return audioNow;
    const elapsed = Math.max(0, nowMs - this.frameMs) / 1000;
    const predicted = this.time + elapsed;
    const gap = audioNow - predicted;
    if (gap > SNAP_BEHIND) return audioNow;
    if (gap < -MAX_LEAD) return Math.max(this.time, audioNow + MAX_LEAD);
    // Never backwards: a swing drawn back and forth by a frame would show.
    return Math.max(this.time, predicted + CORRECTION_GAIN * gap);
  }

  /** Forgets the anchor; the next reading takes the audio clock as it is. */
  reset(): void {
    this.time = null;
  }
}

/** The stage time a frame shows: what is being heard at this moment. */
export function displayedTime(audioTime: number, outputLatency: number, trimMs: number): number {
  return audioTime - outputLatency - trimMs / 1000;
}

/** An output latency in seconds as the host reports it: 0 when it is not a plausible figure. */
export function clampOutputLatency(value: unknown): number {
  if (typeof value !== 'number' || !Number.isFinite(value) || value < 0) return 0;
  return Math.min(value, MAX_OUTPUT_LATENCY);
}
