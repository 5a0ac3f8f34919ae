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
//
// The audio clock also steps for real: when the sound stalls or skips (a
// busy machine, a sound server changing its cycle), the audio clock and
// what is heard move on together by tens of milliseconds at once. Closing
// such a gap a little at every frame would keep the picture off the sound
// for most of a second, so the gap is also averaged over the last few
// frames, where a block's own gap cancels out, and when that average shows
// a step the clock closes the gap fast for a few frames.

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
/** An average gap beyond this is a step of the audio clock. */
export const STEP = 0.012;
/** Weight of each frame's gap in that average. */
export const STEP_AVERAGE_GAIN = 0.25;
/** Share of the gap closed at each of the STEP_FRAMES frames after a step. */
export const STEP_GAIN = 0.3;
export const STEP_FRAMES = 12;

/** Most output latency believed: anything above is a misreading. */
export const MAX_OUTPUT_LATENCY = 2;

/** The audio clock against where the smooth clock would run to: behind it beyond a jump, ahead of it beyond a wait, or near. */
interface Reading {
  predicted: number;
  gap: number;
  apart: 'behind' | 'ahead' | null;
}

export class SmoothClock {
  private time: number | null = null;
  private frameMs = 0;
  /** The gap to the audio clock, averaged over the last few frames. */
  private averageGap = 0;
  /** Frames left that close the gap fast, after a step. */
  private fastFrames = 0;

  /** The smooth time at the frame stamped `frameMs`, the audio clock reading `audioNow`. */
  advance(audioNow: number, frameMs: number): number {
    let next = audioNow;
    if (this.time !== null) {
      const reading = this.read(this.time, audioNow, frameMs);
      this.watchForStep(reading);
      next = this.place(this.time, audioNow, reading);
    }
    this.time = next;
    this.frameMs = frameMs;
    return next;
  }

  /** The smooth time at `nowMs` between frames, without moving the clock. */
  peek(audioNow: number, nowMs: number): number {
    if (this.time === null) return audioNow;
    return this.place(this.time, audioNow, this.read(this.time, audioNow, nowMs));
  }

  /** Where the clock would run to at `nowMs` from the last frame, and how far the audio clock is from there. */
  private read(time: number, audioNow: number, nowMs: number): Reading {
    const predicted = time + Math.max(0, nowMs - this.frameMs) / 1000;
    const gap = audioNow - predicted;
    const apart = gap > SNAP_BEHIND ? 'behind' : gap < -MAX_LEAD ? 'ahead' : null;
    return { predicted, gap, apart };
  }

  /** The smooth time for a reading: the audio clock beyond a jump, held beyond a wait, else the prediction pulled a share of the gap. */
  private place(time: number, audioNow: number, { predicted, gap, apart }: Reading): number {
    if (apart === 'behind') return audioNow;
    if (apart === 'ahead') return Math.max(time, audioNow + MAX_LEAD);
    // Never backwards: a swing drawn back and forth by a frame would show.
    const gain = this.fastFrames > 0 ? STEP_GAIN : CORRECTION_GAIN;
    return Math.max(time, predicted + gain * gap);
  }

  // A jump, or a wait for a clock that stands still, is handled apart and
  // starts the average afresh.
  private watchForStep({ gap, apart }: Reading): void {
    if (apart) {
      this.averageGap = 0;
      this.fastFrames = 0;
      return;
    }
    this.averageGap += STEP_AVERAGE_GAIN * (gap - this.averageGap);
    if (Math.abs(this.averageGap) > STEP) {
      this.fastFrames = STEP_FRAMES;
      this.averageGap = 0;
    } else if (this.fastFrames > 0) {
      this.fastFrames--;
    }
  }

  /** Forgets the anchor; the next reading takes the audio clock as it is. */
  reset(): void {
    this.time = null;
    this.averageGap = 0;
    this.fastFrames = 0;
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
