// Which beat a strike of the player's was meant for, and how far off it
// was. A player aims at the click as heard, and hears it a round trip
// after the audio clock's beat (the output's latency there, the input's on
// the way back), so a strike's deviation is its time on the audio clock −
// the beat's time − the round trip.
//
// With speakers the microphone hears the metronome too. Its own clicks are
// told apart by what the calibration learnt of them: each arrives one
// round trip after a sounding beat, at about the level measured then. A
// strike at such a moment no louder than that (with a margin) is the
// metronome's own; a player's strike on the same moment is far louder (a
// clap at the microphone against a click across the room), and in the
// silent bars, where drift shows, nothing of the metronome's sounds at all.
// With headphones nothing leaks, no level is learnt and every strike is
// the player's.

import { MIN_GAP_SECONDS } from './onset-detector';

/** A beat of a ball, on the audio clock; `sounding` is false in a silent bar. */
export interface Beat {
  time: number;
  ball: number;
  sounding: boolean;
}

/** A strike found in the microphone: its time on the audio clock, its peak level. */
export interface Strike {
  time: number;
  level: number;
}

/** What the calibration learnt: the round trip (s) and the level of a click heard back (null: none heard). */
export interface Hearing {
  roundTrip: number;
  clickLevel: number | null;
}

export type Verdict =
  | { kind: 'hit'; beat: Beat; deviation: number }
  // `late`: how much later than the round trip said the click arrived.
  | { kind: 'own-click'; beat: Beat; late: number }
  | { kind: 'unmatched' };

/**
 * A strike this close (s) to where a sounding beat's click arrives may be
 * that click. The detector places a click within a millisecond, but where
 * it arrives moves by several when a busy machine lets the capture's
 * buffering grow (see `RoundTripFollower`), and a player's stroke this
 * close to the click is heard as one strike with it anyway.
 */
export const OWN_CLICK_WINDOW = MIN_GAP_SECONDS;
/**
 * A strike louder than the click as calibrated by this much (in amplitude,
 * 10 dB) is the player's, even on the click's moment: a click's own level
 * at the microphone varies by a few dB from note to note.
 */
export const OWN_CLICK_MARGIN = 3.16;

/** Half the shortest interval between beats of one ball: a strike is matched within this. */
export function matchWindow(intervals: readonly number[]): number {
  const shortest = Math.min(...intervals.filter((i) => i > 0));
  return Number.isFinite(shortest) ? shortest / 2 : 0;
}

/**
 * `matched` (null: every ball) are the balls whose beats a strike may be
 * scored against; the metronome's own clicks are told by every ball's,
 * since a ball not chosen still sounds into the microphone.
 */
export function judgeStrike(
  strike: Strike,
  beats: readonly Beat[],
  window: number,
  hearing: Hearing,
  matched: ReadonlySet<number> | null = null,
): Verdict {
  if (hearing.clickLevel !== null && strike.level <= hearing.clickLevel * OWN_CLICK_MARGIN) {
    let own: Beat | null = null;
    let late = Infinity;
    for (const beat of beats) {
      const off = strike.time - hearing.roundTrip - beat.time;
      if (beat.sounding && Math.abs(off) <= OWN_CLICK_WINDOW && Math.abs(off) < Math.abs(late)) {
        own = beat;
        late = off;
      }
    }
    if (own) return { kind: 'own-click', beat: own, late };
  }
  let best: Beat | null = null;
  let bestDeviation = Infinity;
  for (const beat of beats) {
    if (matched && !matched.has(beat.ball)) continue;
    const deviation = strike.time - beat.time - hearing.roundTrip;
    if (Math.abs(deviation) < Math.abs(bestDeviation)) {
      best = beat;
      bestDeviation = deviation;
    }
  }
  if (!best || Math.abs(bestDeviation) > window) return { kind: 'unmatched' };
  return { kind: 'hit', beat: best, deviation: bestDeviation };
}

/** How many of the latest clicks heard back the round trip follows. */
export const FOLLOW_CLICKS = 5;

/**
 * The round trip as the metronome's own clicks lately arrived. On a busy
 * machine the capture's (or the output's) buffering can grow or shrink by
 * several ms after the calibration, which moves the clicks heard back and
 * the player's strikes alike: a player aims at the click as heard, and
 * their strike comes back through the same microphone. So each click
 * heard back tells how far the round trip has moved, and strikes are
 * judged with the median of the latest few; one odd click does not move
 * it. With headphones no click is heard and the calibrated figure stays.
 */
export class RoundTripFollower {
  #moved: number[] = [];

  /** `hearing` with its round trip moved as the latest clicks say. */
  follow(hearing: Hearing): Hearing {
    if (this.#moved.length === 0) return hearing;
    const sorted = [...this.#moved].sort((a, b) => a - b);
    const mid = sorted.length >> 1;
    const median = sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
    return { ...hearing, roundTrip: hearing.roundTrip + median };
  }

  /** A click heard back, `late` after where `followed` (from `follow`) said. */
  heard(late: number, calibrated: Hearing, followed: Hearing): void {
    this.#moved.push(followed.roundTrip - calibrated.roundTrip + late);
    if (this.#moved.length > FOLLOW_CLICKS) this.#moved.shift();
  }

  /** A new calibration, or the microphone closed: the calibrated figure holds again. */
  reset(): void {
    this.#moved = [];
  }
}
