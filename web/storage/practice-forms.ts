// What the stored practice may hold: the tempo trainer and the silent bars
// as records, the timer as its minutes. Each field is checked on its own,
// so one bad value gives only that field's default. The stage's practice
// rules take these forms from here, as storage sits below the stage.
import { clamp, isFiniteNumber, isRecord } from './values';

export type TrainerMode = 'step' | 'smooth';

export interface TrainerSettings {
  on: boolean;
  from: number; // BPM of the lead ball at bar 1
  to: number; // BPM it holds once reached
  step: number; // BPM per step
  bars: number; // bars between steps
  mode: TrainerMode;
}

export interface SilenceSettings {
  on: boolean;
  play: number; // bars that sound
  rest: number; // bars that follow in silence
}

export const TRAINER_DEFAULTS: Readonly<TrainerSettings> = Object.freeze({
  on: false,
  from: 80,
  to: 120,
  step: 4,
  bars: 4,
  mode: 'step',
});

export const SILENCE_DEFAULTS: Readonly<SilenceSettings> = Object.freeze({
  on: false,
  play: 3,
  rest: 1,
});

export const TIMER_MAX_MINUTES = 240;

/** Bars counted before the stage sounds again: 0 (none) to COUNT_IN_MAX_BARS. */
export interface CountInSettings {
  bars: number;
}

export const COUNT_IN_MAX_BARS = 4;
export const COUNT_IN_DEFAULTS: Readonly<CountInSettings> = Object.freeze({ bars: 0 });

// A field of the wrong type or not a finite number takes its default; a
// number out of range is brought within it.
function numberField(value: unknown, fallback: number, lo: number, hi: number): number {
  return isFiniteNumber(value) ? clamp(value, lo, hi) : fallback;
}

function wholeField(value: unknown, fallback: number, lo: number, hi: number): number {
  return isFiniteNumber(value) ? clamp(Math.round(value), lo, hi) : fallback;
}

/** A trainer from any parsed JSON value, every field checked on its own. */
export function sanitizeTrainer(value: unknown): TrainerSettings {
  const d = TRAINER_DEFAULTS;
  if (!isRecord(value)) return { ...d };
  return {
    on: value.on === true,
    from: numberField(value.from, d.from, 1, 300),
    to: numberField(value.to, d.to, 1, 300),
    step: numberField(value.step, d.step, 0.5, 50),
    bars: wholeField(value.bars, d.bars, 1, 64),
    mode: value.mode === 'smooth' ? 'smooth' : value.mode === 'step' ? 'step' : d.mode,
  };
}

export function sanitizeSilence(value: unknown): SilenceSettings {
  const d = SILENCE_DEFAULTS;
  if (!isRecord(value)) return { ...d };
  return {
    on: value.on === true,
    play: wholeField(value.play, d.play, 1, 16),
    rest: wholeField(value.rest, d.rest, 1, 16),
  };
}

// A count of bars is a whole number the menu offers, or none: a stored 2.5
// or 9 was never written by the program, and counting in for longer than
// asked would be worse than not counting.
export function sanitizeCountIn(value: unknown): CountInSettings {
  const bars = isRecord(value) ? value.bars : undefined;
  const ok =
    isFiniteNumber(bars) && Number.isInteger(bars) && bars >= 0 && bars <= COUNT_IN_MAX_BARS;
  return { bars: ok ? bars : 0 };
}

/**
 * Random silence: each bar of the lead (or each beat) silent with `chance`
 * per cent, moving in a straight line to `to` over `minutes` of sound (0:
 * `chance` throughout). With `each` every ball draws for itself on its own
 * bars or beats; with `hide` the balls dim while silent.
 */
export type MuteUnit = 'bar' | 'beat';

export interface MuteSettings {
  on: boolean;
  chance: number;
  to: number;
  minutes: number;
  unit: MuteUnit;
  each: boolean;
  hide: boolean;
}

export const MUTE_MAX_MINUTES = 120;
export const MUTE_DEFAULTS: Readonly<MuteSettings> = Object.freeze({
  on: false,
  chance: 25,
  to: 25,
  minutes: 0,
  unit: 'bar',
  each: false,
  hide: false,
});

export function sanitizeMute(value: unknown): MuteSettings {
  const d = MUTE_DEFAULTS;
  if (!isRecord(value)) return { ...d };
  return {
    on: value.on === true,
    chance: numberField(value.chance, d.chance, 0, 100),
    to: numberField(value.to, d.to, 0, 100),
    minutes: numberField(value.minutes, d.minutes, 0, MUTE_MAX_MINUTES),
    unit: value.unit === 'beat' ? 'beat' : value.unit === 'bar' ? 'bar' : d.unit,
    each: value.each === true,
    hide: value.hide === true,
  };
}

/** Minutes of the practice timer: 0 (off) to 240; not a number gives 0. */
export function clampTimerMinutes(value: number): number {
  return Number.isFinite(value) ? clamp(value, 0, TIMER_MAX_MINUTES) : 0;
}
