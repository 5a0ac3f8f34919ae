// The arithmetic of the voices: levels, envelope times and playback rates of
// one note, kept apart from the nodes that play them.
import { DEFAULT_ATTACK, MATERIALS } from './materials';

// Exponential fades cannot reach 0, so every fade ends here, far below
// anything audible.
export const QUIET = 0.0001;
// Oscillators and sources outlive their fade by this much, so a note is
// never cut while still above the quiet level.
export const TAIL = 0.05;

const PLAIN_PARTIAL = 0.68;
const PLAIN_STRIKE = 0.7;
export const STRIKE_FADE = 0.016;
export const STRIKE_STOP = 0.025;

// One sine partial of a note: arguments of `ring`.
export interface RingArgs {
  frequency: number;
  peak: number;
  decay: number;
  attack: number;
}

// The noise strike of a note: arguments of `strike`.
export interface StrikeArgs {
  loud: boolean;
  level: number;
  cutoff: number;
}

export function synthPlan(
  material: number,
  frequency: number,
  loud: boolean,
  level: number,
): { partials: RingArgs[]; strike: StrikeArgs } {
  const row = MATERIALS[material]!;
  const attack = row.attack ?? DEFAULT_ATTACK;
  const scale = (loud ? 1 : PLAIN_PARTIAL) * level;
  return {
    partials: row.partials.map((p) => ({
      frequency: frequency * p.ratio,
      peak: p.level * scale,
      decay: p.decay,
      attack,
    })),
    strike: { loud, level: row.strikeLevel * level, cutoff: row.strikeCutoff },
  };
}

// The count-in's voice: a short electronic beep with no strike noise, far
// above the usual range of the balls' tones and unlike any instrument, so
// that a count is never taken for a beat of the scene. The bar's first
// count is a fifth higher (and a little louder), whatever the accent mode:
// a player counting in must hear where the bar begins.
const COUNT_FREQUENCY = 1318.5; // E6
const COUNT_FIRST_RATIO = 1.5; // B6
const COUNT_DECAY = 0.06;
const COUNT_ATTACK = 0.002;

export function countPlan(first: boolean): RingArgs[] {
  const frequency = COUNT_FREQUENCY * (first ? COUNT_FIRST_RATIO : 1);
  const peak = first ? 0.5 : 0.38;
  return [
    { frequency, peak, decay: COUNT_DECAY, attack: COUNT_ATTACK },
    // An odd overtone gives the beep its hollow, square-like colour.
    { frequency: frequency * 3, peak: peak * 0.2, decay: COUNT_DECAY / 2, attack: COUNT_ATTACK },
  ];
}

// Envelope times of one partial, relative to its start.
export function ringTimes(
  decay: number,
  attack: number,
): { peakAt: number; quietAt: number; stopAt: number } {
  return { peakAt: attack, quietAt: Math.max(decay, attack + TAIL), stopAt: decay + TAIL };
}

export function strikeGain(loud: boolean, level: number): number {
  return loud ? level : PLAIN_STRIKE * level;
}

// Glass: a pair of slightly detuned fundamentals that beat slowly, with two
// faint overtones; no strike.
const GLASS_PARTIALS = [
  { ratio: 1, weight: 1 },
  { ratio: 1.004, weight: 0.6 },
  { ratio: 2, weight: 0.12 },
  { ratio: 2.76, weight: 0.05 },
] as const;
export const GLASS_RISE = 0.02;
export const GLASS_MIN = 0.6;
export const GLASS_MAX = 2.2;

export function glassPlan(
  frequency: number,
  loud: boolean,
  decay: number,
  level: number,
): { length: number; partials: { frequency: number; peak: number }[] } {
  const peak = (loud ? 0.5 : 0.32) * level;
  return {
    length: Math.min(Math.max(decay, GLASS_MIN), GLASS_MAX),
    partials: GLASS_PARTIALS.map((p) => ({
      frequency: frequency * p.ratio,
      peak: peak * p.weight,
    })),
  };
}

// Recordings are replayed faster or slower to reach the note. Beyond these
// rates they stop sounding like the instrument (and a high rate would also
// shorten them to a tick).
export const MIN_RATE = 0.06;
export const MAX_RATE = 1.8;
// Below this rate the recording's own attack is smeared, so a strike is
// added to keep the note's onset crisp.
export const LOW_NOTE_RATE = 0.5;
export const LOW_STRIKE_CUTOFF = 1400;

export function playbackRate(frequency: number, root: number): number {
  return Math.min(Math.max(frequency / root, MIN_RATE), MAX_RATE);
}

export interface SamplePlan {
  rate: number;
  peak: number;
  holdUntil: number;
  quietAt: number;
  stopAt: number;
  strike: StrikeArgs | null;
}

// `duration` is the recording's length in seconds at its own speed.
export function samplePlan(
  root: number,
  frequency: number,
  loud: boolean,
  decay: number,
  level: number,
  duration: number,
): SamplePlan {
  const rate = playbackRate(frequency, root);
  return {
    rate,
    peak: (loud ? 0.95 : 0.6) * level,
    holdUntil: Math.max(0.01, decay * 0.25),
    quietAt: decay,
    stopAt: Math.min(decay + TAIL, duration / rate),
    strike:
      rate < LOW_NOTE_RATE
        ? { loud, level: (loud ? 0.22 : 0.14) * level, cutoff: LOW_STRIKE_CUTOFF }
        : null,
  };
}
