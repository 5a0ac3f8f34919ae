// The count shown on the stage: the lead's beat in its bar, 1 … N, for
// players who look rather than listen. The core accents beat k of a
// schedule when k is a multiple of its beats per bar, so beat k is count
// (k mod N) + 1; the count changes on the beat itself, as heard.

// A beat that starts within this of t is already the one shown: the beat
// time and the time asked may differ by rounding alone.
const ON_BEAT = 1e-9;

export interface CountedSchedule {
  phase_at(t: number): number;
}

/** The count of the lead's beat at time t, or null before its first beat. */
export function beatInBar(schedule: CountedSchedule, t: number, measure: number): number | null {
  const phase = schedule.phase_at(t);
  if (!Number.isFinite(phase) || phase < -ON_BEAT) return null;
  const n = Math.max(1, Math.round(measure));
  return (Math.floor(phase + ON_BEAT) % n) + 1;
}
