// What the plain settings may hold: the words of the language and accent
// choices, and the clamps of beats per bar and the picture delay. The
// instrument and chord indices are clamped by the audio's own table.
import { clamp } from './values';

export type LanguageCode = 'en' | 'es';
export type AccentMode = 'ring' | 'soft' | 'off';

export const LANGUAGE_CODES: readonly LanguageCode[] = Object.freeze(['en', 'es']);
export const ACCENT_MODES: readonly AccentMode[] = Object.freeze(['ring', 'soft', 'off']);

/** Beats per bar at a first start. */
export const DEFAULT_MEASURE = 4;

/** Beats per bar: a finite number, whole and 1..12; anything else gives 4. */
export function clampMeasure(value: number): number {
  return Number.isFinite(value) ? clamp(Math.round(value), 1, 12) : DEFAULT_MEASURE;
}

/** How far the picture may be moved against the sound, in ms either way. */
export const PICTURE_DELAY_LIMIT_MS = 300;

/**
 * The picture delay in ms, positive drawing the picture later: a finite
 * number clamped to ±300; anything else gives 0.
 */
export function clampPictureDelay(value: number): number {
  if (!Number.isFinite(value)) return 0;
  // `+ 0` turns a −0 into 0, so that it is stored as "0".
  return clamp(value, -PICTURE_DELAY_LIMIT_MS, PICTURE_DELAY_LIMIT_MS) + 0;
}
