// The favourite tempo list of the Tempos tab, as it is stored.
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
 * The favourites of a parsed JSON value; the defaults when it is not a list.
 * A stored empty list stays empty.
 */
export function storedTempos(value: unknown): number[] {
  return Array.isArray(value) ? sanitizeTempos(value) : [...DEFAULT_PRESETS];
}
