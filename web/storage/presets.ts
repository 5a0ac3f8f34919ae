// The favourite tempo list of the Tempos tab.
import { KEYS } from './keys';
import { readJson, removeKey, writeJson } from './store';
import { clamp, isFiniteNumber } from './values';

/** The favourites of a first start, and what Reset brings back. */
export const DEFAULT_PRESETS: readonly number[] = Object.freeze([
  20, 40, 60, 80, 100, 120, 140, 160, 180, 200,
]);

/** A whole tempo 1..300; anything that is not a finite number gives 1. */
export function clampTempo(value: unknown): number {
  return isFiniteNumber(value) ? clamp(Math.round(value), 1, 300) : 1;
}

/**
 * The favourites held in a stored array: its finite numbers as whole tempos
 * 1..300, ascending. Other elements are skipped; duplicates stay.
 */
export function sanitizeTempos(list: readonly unknown[]): number[] {
  return list
    .filter(isFiniteNumber)
    .map(clampTempo)
    .sort((a, b) => a - b);
}

/**
 * The stored favourites, or the defaults when none are stored or they
 * cannot be read. A stored empty list stays empty.
 */
export function loadPresets(): number[] {
  const value = readJson(KEYS.presets);
  return Array.isArray(value) ? sanitizeTempos(value) : [...DEFAULT_PRESETS];
}

/** Stores the list as the menu holds it; the next read sorts it. */
export function savePresets(list: readonly number[]): void {
  writeJson(KEYS.presets, list);
}

/** Forgets the stored favourites and gives a fresh copy of the defaults. */
export function resetPresets(): number[] {
  removeKey(KEYS.presets);
  return [...DEFAULT_PRESETS];
}
