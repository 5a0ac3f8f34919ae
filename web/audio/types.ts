// Shapes the audio engine shares with the stage.

// What a sounding ball plays on each of its beats.
export interface ToneRecord {
  material: number;
  fundamental: number;
  intervals: readonly number[];
  // 'count': the count-in's own voice (its beep, the bar's first higher),
  // not an instrument; material, fundamental and chord are not used.
  voice?: 'count';
}

// How accented beats sound: "ring" an octave up and louder, "soft" only
// louder, "off" like every other beat.
export type AccentMode = 'ring' | 'soft' | 'off';

// The part of a ball's beat clock that the engine uses. `beats_until` hands
// out, once each, the beats before `t` as flat (time, accent) pairs.
export interface BeatSchedule {
  readonly beat_duration: number;
  beats_until(t: number): ArrayLike<number>;
}
