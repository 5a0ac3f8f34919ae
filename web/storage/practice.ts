// The stored practice: the tempo trainer and the silent bars as JSON
// records, the timer as its minutes in decimal text. Each field is checked
// on its own, so one bad value gives only that field's default.
import {
  clampTimerMinutes,
  sanitizeSilence,
  sanitizeTrainer,
  type SilenceSettings,
  type TrainerSettings,
} from '../stage/practice-plan';
import { KEYS } from './keys';
import { readJson, readText, writeJson, writeText } from './store';

export function loadTrainer(): TrainerSettings {
  return sanitizeTrainer(readJson(KEYS.trainer));
}
export function saveTrainer(trainer: TrainerSettings): void {
  writeJson(KEYS.trainer, sanitizeTrainer(trainer));
}

export function loadSilence(): SilenceSettings {
  return sanitizeSilence(readJson(KEYS.silence));
}
export function saveSilence(silence: SilenceSettings): void {
  writeJson(KEYS.silence, sanitizeSilence(silence));
}

/** Minutes before the stage pauses itself; 0 is off. */
export function loadTimerMinutes(): number {
  const text = readText(KEYS.timer);
  return text === null ? 0 : clampTimerMinutes(Number(text));
}
export function saveTimerMinutes(minutes: number): void {
  writeText(KEYS.timer, String(clampTimerMinutes(minutes)));
}
