// The plain settings: one small read/write pair per stored key. Flags are
// stored as "1" or "0", numbers as their decimal text, words as themselves.
// A key that is absent or cannot be read gives its default; a stored value
// out of range is clamped, never rejected.
import { clampMaterial, clampVoicing } from '../audio/clamps';
import { KEYS } from './keys';
import { readText, writeText } from './store';
import { clamp } from './values';

export type LanguageCode = 'en' | 'es';
export type AccentMode = 'ring' | 'soft' | 'off';

/** What every setting is at a first start, or when its key cannot be read. */
export const SETTING_DEFAULTS = Object.freeze({
  language: 'en' as LanguageCode,
  materialsOpen: true,
  material: 1,
  showTempo: false,
  haptics: true,
  voicing: 0,
  paused: false,
  musical: false,
  measure: 4,
  accent: 'soft' as AccentMode,
  pictureDelayMs: 0,
});

// A flag is on only when stored as "1"; absent, it takes its default.
function loadFlag(key: string, whenAbsent: boolean): boolean {
  const text = readText(key);
  return text === null ? whenAbsent : text === '1';
}

function saveFlag(key: string, on: boolean): void {
  writeText(key, on ? '1' : '0');
}

// The stored text as a number the way the page converts it: an empty text
// is 0, letters are NaN. Absent gives null.
function loadNumber(key: string): number | null {
  const text = readText(key);
  return text === null ? null : Number(text);
}

/** Beats per bar: a finite number, whole and 1..12; anything else gives 4. */
export function clampMeasure(value: number): number {
  return Number.isFinite(value) ? clamp(Math.round(value), 1, 12) : SETTING_DEFAULTS.measure;
}

/**
 * The stored language; `fallback` when none is stored (a first start), or
 * what is stored is not a language of the page.
 */
export function loadLanguageCode(fallback: LanguageCode = SETTING_DEFAULTS.language): LanguageCode {
  const stored = readText(KEYS.language);
  return stored === 'es' || stored === 'en' ? stored : fallback;
}
export function saveLanguageCode(code: LanguageCode): void {
  writeText(KEYS.language, code);
}

export function loadMaterialsOpen(): boolean {
  return loadFlag(KEYS.materialsOpen, SETTING_DEFAULTS.materialsOpen);
}
export function saveMaterialsOpen(open: boolean): void {
  saveFlag(KEYS.materialsOpen, open);
}

export function loadMaterial(): number {
  const n = loadNumber(KEYS.material);
  return n === null ? SETTING_DEFAULTS.material : clampMaterial(n);
}
export function saveMaterial(material: number): void {
  writeText(KEYS.material, String(clampMaterial(material)));
}

export function loadShowTempo(): boolean {
  return loadFlag(KEYS.showTempo, SETTING_DEFAULTS.showTempo);
}
export function saveShowTempo(on: boolean): void {
  saveFlag(KEYS.showTempo, on);
}

export function loadHaptics(): boolean {
  return loadFlag(KEYS.haptics, SETTING_DEFAULTS.haptics);
}
export function saveHaptics(on: boolean): void {
  saveFlag(KEYS.haptics, on);
}

export function loadVoicing(): number {
  const n = loadNumber(KEYS.voicing);
  return n === null ? SETTING_DEFAULTS.voicing : clampVoicing(n);
}
export function saveVoicing(voicing: number): void {
  writeText(KEYS.voicing, String(clampVoicing(voicing)));
}

export function loadPaused(): boolean {
  return loadFlag(KEYS.paused, SETTING_DEFAULTS.paused);
}
export function savePaused(paused: boolean): void {
  saveFlag(KEYS.paused, paused);
}

export function loadMusical(): boolean {
  return loadFlag(KEYS.musical, SETTING_DEFAULTS.musical);
}
export function saveMusical(on: boolean): void {
  saveFlag(KEYS.musical, on);
}

export function loadMeasure(): number {
  const n = loadNumber(KEYS.measure);
  return n === null ? SETTING_DEFAULTS.measure : clampMeasure(n);
}
/** Stores beats per bar already rounded and clamped to 1..12. */
export function saveMeasure(beats: number): void {
  writeText(KEYS.measure, String(clampMeasure(beats)));
}

export function loadAccent(): AccentMode {
  const text = readText(KEYS.accent);
  return text === 'ring' || text === 'off' ? text : SETTING_DEFAULTS.accent;
}
export function saveAccent(mode: AccentMode): void {
  writeText(KEYS.accent, mode);
}

/** How far the picture may be moved against the sound, in ms either way. */
export const PICTURE_DELAY_LIMIT_MS = 300;

/**
 * The picture delay in ms, positive drawing the picture later: a finite
 * number clamped to ±300; anything else gives 0.
 */
export function clampPictureDelay(value: number): number {
  if (!Number.isFinite(value)) return SETTING_DEFAULTS.pictureDelayMs;
  // `+ 0` turns a −0 into 0, so that it is stored as "0".
  return clamp(value, -PICTURE_DELAY_LIMIT_MS, PICTURE_DELAY_LIMIT_MS) + 0;
}

// Stored as decimal text. An empty text would read as 0 anyway; text that
// is not a number at all gives the default, not a clamped extreme.
export function loadPictureDelay(): number {
  const text = readText(KEYS.pictureDelay);
  if (text === null || text.trim() === '') return SETTING_DEFAULTS.pictureDelayMs;
  return clampPictureDelay(Number(text));
}
export function savePictureDelay(ms: number): void {
  writeText(KEYS.pictureDelay, String(clampPictureDelay(ms)));
}
