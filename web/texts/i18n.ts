// The language of the page and the lookups of its texts and names. The
// language is one value for the whole page; it starts as English until
// loadLanguage reads the stored choice.
import { loadLanguageCode, saveLanguageCode, type LanguageCode } from '../storage/settings';
import { EN, type TextKey } from './texts-en';
import { ES } from './texts-es';
import { MATERIAL_NAMES, NOTE_NAMES, VOICING_NAMES } from './texts-names';

export type { LanguageCode } from '../storage/settings';
export type { TextKey } from './texts-en';

const TEXTS: Readonly<Record<LanguageCode, Readonly<Record<TextKey, string>>>> = { en: EN, es: ES };

let current: LanguageCode = 'en';

export function getLanguage(): LanguageCode {
  return current;
}

/**
 * Makes a language current: "es" is Spanish, anything else English. The
 * choice is stored; when storage fails it holds for this run only.
 */
export function setLanguage(code: string): LanguageCode {
  current = code === 'es' ? 'es' : 'en';
  saveLanguageCode(current);
  return current;
}

/**
 * The page's language for the desktop's preferred languages (BCP 47 tags,
 * most preferred first, as in navigator.languages): Spanish when the first
 * is Spanish of any region, English otherwise.
 */
export function languageFromLocale(tags: readonly string[]): LanguageCode {
  const first = tags[0]?.trim().toLowerCase() ?? '';
  return /^es(?:[-_]|$)/.test(first) ? 'es' : 'en';
}

/** The preferred languages of the environment the page runs in, most preferred first. */
export function environmentLanguages(nav: Partial<Navigator> | undefined = globalThis.navigator) {
  if (!nav) return [];
  if (nav.languages && nav.languages.length > 0) return [...nav.languages];
  return nav.language ? [nav.language] : [];
}

/**
 * At start: the stored language; on a first start (none stored, or an
 * unknown one) the language of the desktop's locale, which the web view
 * passes on as its preferred languages.
 */
export function loadLanguage(preferred: readonly string[] = environmentLanguages()): LanguageCode {
  current = loadLanguageCode(languageFromLocale(preferred));
  return current;
}

/** The text of a key in the current language. */
export function text(key: TextKey): string {
  return TEXTS[current][key];
}

/**
 * The text of a key with its {placeholders} filled in. The languages order
 * their words differently, so a text names where each value goes rather
 * than being glued together from pieces.
 */
export function textWith(key: TextKey, values: Readonly<Record<string, string | number>>): string {
  return text(key).replace(/\{(\w+)\}/g, (whole, name: string) =>
    name in values ? String(values[name]) : whole,
  );
}

/** A number of balls as a card shows it: "1 ball", "3 balls", "0 balls". */
export function ballCount(count: number): string {
  return `${count} ${text(count === 1 ? 'ball' : 'balls')}`;
}

// An index without a name (out of range, fractional, NaN) gives the first.
function nameAt(list: readonly string[], index: number): string {
  return list[index] ?? list[0]!;
}

/** The instrument name of a material index ("Wood" when it has none). */
export function materialName(index: number): string {
  return nameAt(MATERIAL_NAMES[current], index);
}

/** The chord name of a voicing index ("Single" when it has none). */
export function voicingName(index: number): string {
  return nameAt(VOICING_NAMES[current], index);
}

/** The note name of a tone index ("C2" when it has none). */
export function noteName(index: number): string {
  return nameAt(NOTE_NAMES[current], index);
}
