// How one beat of a ball becomes the notes its voices play.
import type { AccentMode, ToneRecord } from './types';

// Ring length of the sample and glass voices: long enough to carry a slow
// beat, short enough that a note never outlives the engine's node budget.
export const MIN_RING = 0.25;
export const MAX_RING = 7;
const RING_PER_BEAT = 2.2;

export function ringDecay(beatDuration: number): number {
  const decay = beatDuration * RING_PER_BEAT;
  // A schedule with no usable beat length still gets a playable note.
  if (Number.isNaN(decay)) return MIN_RING;
  return Math.min(Math.max(decay, MIN_RING), MAX_RING);
}

export interface VoiceNote {
  frequency: number;
  loud: boolean;
  level: number;
}

// One note per chord interval. The chord's level keeps its summed power at
// that of a single note; "ring" lifts the whole chord an octave.
export function expandClick(accented: boolean, tone: ToneRecord, accent: AccentMode): VoiceNote[] {
  const intervals = tone.intervals.length > 0 ? tone.intervals : [0];
  const level = 1 / Math.sqrt(intervals.length);
  const loud = accented && accent !== 'off';
  const octave = accented && accent === 'ring' ? 12 : 0;
  return intervals.map((interval) => ({
    frequency: tone.fundamental * 2 ** ((interval + octave) / 12),
    loud,
    level,
  }));
}
