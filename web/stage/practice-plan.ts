// The rules of practice, apart from the clock and the page: the lead's
// tempo bar by bar, the rate of a smooth ramp, which bars are silent and
// how long the timer has left. Beat times themselves are the core's: the
// trainer only tells each ball's beat clock where its tempo changes.
import type { TrainerSettings, SilenceSettings } from '../storage/practice-forms';

// What the stored trainer, silent bars and timer may hold is storage's
// (storage sits below the stage); offered here too, beside the rules.
export {
  type TrainerMode,
  type TrainerSettings,
  type SilenceSettings,
  TRAINER_DEFAULTS,
  SILENCE_DEFAULTS,
  TIMER_MAX_MINUTES,
  sanitizeTrainer,
  sanitizeSilence,
  clampTimerMinutes,
} from '../storage/practice-forms';

/** +1 for a rising trainer, −1 for a falling one, 0 when there is nowhere to go. */
export function trainerDirection(t: TrainerSettings): number {
  return Math.sign(t.to - t.from);
}

/** How many steps take the lead from its start tempo to the target. */
export function stepCount(t: TrainerSettings): number {
  return Math.max(0, Math.ceil(Math.abs(t.to - t.from) / t.step - 1e-9));
}

/** The lead's tempo after `level` steps: one step further each time, never past the target. */
export function tempoAtLevel(t: TrainerSettings, level: number): number {
  const dir = trainerDirection(t);
  const tempo = t.from + dir * t.step * Math.max(0, level);
  return dir > 0 ? Math.min(tempo, t.to) : Math.max(tempo, t.to);
}

/**
 * The lead's tempo in bar j (0 is bar 1) of a step trainer: a step on the
 * first beat of every `bars`-th bar.
 */
export function stepTempoAtBar(t: TrainerSettings, bar: number): number {
  return tempoAtLevel(t, Math.floor(Math.max(0, bar) / t.bars));
}

/**
 * BPM per lead beat of a smooth trainer: the step trainer's average rate,
 * one step over `bars` bars of `measure` beats, signed toward the target.
 * Every other ball ramps by the same amount per beat of its own, which is
 * what keeps its ratio to the lead.
 */
export function smoothSlope(t: TrainerSettings, measure: number): number {
  return (trainerDirection(t) * t.step) / (t.bars * measure);
}

// A beat computed exactly on a bar line may land a hair before it; it
// still opens that bar. A millionth of a beat is far below a sample.
const BAR_TOLERANCE = 1e-6;

/** The bar (0 is bar 1) that lead phase `phase` falls in, counted from `origin`. */
export function barIndex(phase: number, origin: number, measure: number): number {
  return Math.floor((phase - origin + BAR_TOLERANCE) / measure);
}

/** Whether bar j is one of the silent ones; bars before bar 1 sound. */
export function isSilentBar(s: SilenceSettings, bar: number): boolean {
  return s.on && bar >= 0 && bar % (s.play + s.rest) >= s.play;
}

/** Seconds the timer has left after `sounded` seconds of sound; null when it is off. */
export function timerRemaining(minutes: number, sounded: number): number | null {
  if (!(minutes > 0)) return null;
  return Math.max(0, minutes * 60 - sounded);
}

/** Seconds left as m:ss (h:mm:ss from an hour), rounded up so that 0:00 is the end. */
export function formatRemaining(seconds: number): string {
  const whole = Math.max(0, Math.ceil(seconds - 1e-9));
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = String(whole % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

/** What the practice key switches: the trainer and the silent bars. */
export interface PracticeSwitches {
  trainer: boolean;
  silence: boolean;
}

/**
 * The practice key: with either part on, both go off and are remembered;
 * with both off, the remembered ones come back (the trainer when nothing
 * was ever on).
 */
export function togglePractice(
  now: PracticeSwitches,
  remembered: PracticeSwitches | null,
): { now: PracticeSwitches; remembered: PracticeSwitches | null } {
  if (now.trainer || now.silence) {
    return { now: { trainer: false, silence: false }, remembered: { ...now } };
  }
  const back =
    remembered && (remembered.trainer || remembered.silence)
      ? remembered
      : { trainer: true, silence: false };
  return { now: { ...back }, remembered };
}
