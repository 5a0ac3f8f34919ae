// The file's tempo map: the lead ball's beats are its quarter notes, so
// that a sequencer's bars are the lead's bars. Between two of the lead's
// beats the tempo is constant (the core changes a tempo, steps and ramps
// alike, only on a beat), so a tempo event on a lead beat where the beat's
// length changes is all a trainer needs; a smooth ramp, which the core
// moves by a little every beat, gets one on every beat.
//
// A file keeps a tempo in whole microseconds a quarter. Left alone, that
// rounding adds up (up to 0.5 µs a beat: 9 ms over an hour at 300 BPM),
// so the map follows the true times: a beat keeps the tempo before it
// while the file's time of the next beat stays within MAX_DRIFT_US of the
// true one; otherwise it gets its own length, or, when the drift so far
// is too much for that, one beat's correction. A held tempo costs at most
// two events every 20 beats or so, most tempos none.

/** How far a lead beat of the file may lie from the app's: half a sample at 48 kHz. */
export const MAX_DRIFT_US = 10;

/** A point both clocks share: a whole tick and the seconds at which the app sounds it. */
export interface Anchor {
  tick: number;
  time: number;
}

interface Segment {
  tick: number;
  micros: number; // the file's time of `tick`, in microseconds
  tempo: number; // microseconds per quarter from here on
}

export interface TempoMap {
  /** The tempo events, at whole ticks. */
  readonly tempos: readonly { tick: number; microsPerQuarter: number }[];
  /** The nearest whole tick to time t (seconds) as a player of the file plays it. */
  tickAt(t: number): number;
  /** The seconds at which a player of the file plays tick `tick`. */
  timeAt(tick: number): number;
}

/**
 * The tempo map through these anchors (ticks strictly increasing, times
 * increasing), the first at tick 0; past the last anchor the last tempo
 * holds. `ppq` ticks make a quarter.
 */
export function tempoMap(anchors: readonly Anchor[], ppq: number): TempoMap {
  const segments: Segment[] = [];
  let micros = anchors[0]!.time * 1e6;
  let current = NaN;
  for (let i = 0; i + 1 < anchors.length; i++) {
    const a = anchors[i]!;
    const b = anchors[i + 1]!;
    const quarters = (b.tick - a.tick) / ppq;
    const target = b.time * 1e6;
    const within = (tempo: number): boolean =>
      Math.abs(micros + tempo * quarters - target) <= MAX_DRIFT_US;
    if (!within(current)) {
      // The beat's own length when that stays close, else one beat that
      // takes the drift back (and the next returns to the beat's length).
      const own = Math.round(((b.time - a.time) * 1e6) / quarters);
      current = within(own) ? own : Math.round((target - micros) / quarters);
      segments.push({ tick: a.tick, micros, tempo: Math.max(1, current) });
    }
    micros += current * quarters;
  }
  if (segments.length === 0) segments.push({ tick: 0, micros, tempo: 500000 });

  const segmentForTick = (tick: number): Segment => {
    let lo = 0;
    let hi = segments.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (segments[mid]!.tick <= tick) lo = mid;
      else hi = mid - 1;
    }
    return segments[lo]!;
  };
  const segmentForTime = (us: number): Segment => {
    let lo = 0;
    let hi = segments.length - 1;
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (segments[mid]!.micros <= us) lo = mid;
      else hi = mid - 1;
    }
    return segments[lo]!;
  };
  return {
    tempos: segments.map((s) => ({ tick: s.tick, microsPerQuarter: s.tempo })),
    timeAt(tick) {
      const s = segmentForTick(tick);
      return (s.micros + ((tick - s.tick) * s.tempo) / ppq) / 1e6;
    },
    tickAt(t) {
      const us = t * 1e6;
      const s = segmentForTime(us);
      return Math.max(0, Math.round(s.tick + ((us - s.micros) * ppq) / s.tempo));
    },
  };
}
