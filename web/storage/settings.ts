// The named reads and writes the program calls, each a line over the
// stored table (stored.ts), which holds every key, default and form.
import type {
  CountInSettings,
  MuteSettings,
  SilenceSettings,
  TrainerSettings,
} from './practice-forms';
import type { ListenSettings, MatchChoice } from './listen-forms';
import type { Routine } from './routines';
import type { SceneBall } from './scene';
import { withoutScheme, withRenamed, withRestored, withScheme, type Scheme } from './schemes';
import type { SetLabel } from './set-label';
import type { AccentMode, LanguageCode } from './setting-forms';
import { forgetStored, loadStored, saveStored, STORED } from './stored';

export {
  type AccentMode,
  type LanguageCode,
  clampMeasure,
  clampPictureDelay,
  PICTURE_DELAY_LIMIT_MS,
} from './setting-forms';

/** What every plain setting is at a first start, or when its key cannot be read. */
export const SETTING_DEFAULTS = Object.freeze({
  language: 'en' as LanguageCode,
  materialsOpen: STORED.materialsOpen.fallback,
  material: STORED.material.fallback,
  showTempo: STORED.showTempo.fallback,
  haptics: STORED.haptics.fallback,
  voicing: STORED.voicing.fallback,
  paused: STORED.paused.fallback,
  musical: STORED.musical.fallback,
  measure: STORED.measure.fallback,
  accent: STORED.accent.fallback,
  pictureDelayMs: STORED.pictureDelay.fallback,
});

/**
 * The stored language; `fallback` when none is stored (a first start), or
 * what is stored is not a language of the page.
 */
export function loadLanguageCode(fallback: LanguageCode = SETTING_DEFAULTS.language): LanguageCode {
  return loadStored('language') ?? fallback;
}
export const saveLanguageCode = (code: LanguageCode) => saveStored('language', code);

export const loadMaterialsOpen = () => loadStored('materialsOpen');
export const saveMaterialsOpen = (open: boolean) => saveStored('materialsOpen', open);

export const loadMaterial = () => loadStored('material');
export const saveMaterial = (material: number) => saveStored('material', material);

export const loadShowTempo = () => loadStored('showTempo');
export const saveShowTempo = (on: boolean) => saveStored('showTempo', on);

export const loadHaptics = () => loadStored('haptics');
export const saveHaptics = (on: boolean) => saveStored('haptics', on);

export const loadVoicing = () => loadStored('voicing');
export const saveVoicing = (voicing: number) => saveStored('voicing', voicing);

export const loadPaused = () => loadStored('paused');
export const savePaused = (paused: boolean) => saveStored('paused', paused);

export const loadMusical = () => loadStored('musical');
export const saveMusical = (on: boolean) => saveStored('musical', on);

export const loadMeasure = () => loadStored('measure');
/** Stores beats per bar already rounded and clamped to 1..12. */
export const saveMeasure = (beats: number) => saveStored('measure', beats);

export const loadAccent = () => loadStored('accent');
export const saveAccent = (mode: AccentMode) => saveStored('accent', mode);

export const loadPictureDelay = () => loadStored('pictureDelay');
export const savePictureDelay = (ms: number) => saveStored('pictureDelay', ms);

export const loadTrainer = () => loadStored('trainer');
export const saveTrainer = (trainer: TrainerSettings) => saveStored('trainer', trainer);

export const loadSilence = () => loadStored('silence');
export const saveSilence = (silence: SilenceSettings) => saveStored('silence', silence);
export const loadShowCount = () => loadStored('showCount');
export const saveShowCount = (on: boolean) => saveStored('showCount', on);
export const loadListen = () => loadStored('listen');
export const saveListen = (listen: ListenSettings) => saveStored('listen', listen);
export const loadListenMatch = () => loadStored('listenMatch');
export const saveListenMatch = (choice: MatchChoice) => saveStored('listenMatch', choice);
export const loadCountIn = () => loadStored('countIn');
export const saveCountIn = (countIn: CountInSettings) => saveStored('countIn', countIn);
export const loadMute = () => loadStored('mute');
export const saveMute = (mute: MuteSettings) => saveStored('mute', mute);

/** Minutes before the stage pauses itself; 0 is off. */
export const loadTimerMinutes = () => loadStored('timer');
export const saveTimerMinutes = (minutes: number) => saveStored('timer', minutes);

export const loadSetLabel = () => loadStored('setLabel');
/** Stores the label; no label removes the key. */
export const saveSetLabel = (label: SetLabel | null) => saveStored('setLabel', label);

export const loadScene = () => loadStored('scene');
export const saveScene = (balls: readonly SceneBall[]) => saveStored('scene', balls);

/** The stored favourites; a stored empty list stays empty. */
export const loadPresets = () => loadStored('presets');
/** Stores the list as the menu holds it; the next read sorts it. */
export const savePresets = (list: readonly number[]) => saveStored('presets', list);

/** Forgets the stored favourites and gives a fresh copy of the defaults. */
export function resetPresets(): number[] {
  forgetStored('presets');
  return [...STORED.presets.fallback];
}

/** The stored schemes, newest first. */
export const loadSchemes = () => loadStored('schemes');

// A change of the stored list; an unchanged list leaves the stored text as
// it is. The list is returned even when storing it fails.
function changeSchemes(change: (schemes: Scheme[]) => Scheme[]): Scheme[] {
  const before = loadSchemes();
  const after = change(before);
  if (after !== before) saveStored('schemes', after);
  return after;
}

/**
 * Stores the scene and tempos under the trimmed name, replacing a scheme of
 * that name, and returns the new list with the new scheme first; an empty
 * name stores nothing.
 */
export const saveScheme = (name: string, presets: readonly number[], balls: readonly SceneBall[]) =>
  changeSchemes((schemes) => withScheme(schemes, name, presets, balls, Date.now()));

/** Stores a whole new list of schemes (an import merged in). */
export const replaceSchemes = (schemes: readonly Scheme[]) => saveStored('schemes', schemes);

/** Removes every scheme of exactly this name and returns the rest. */
export const deleteScheme = (name: string) =>
  changeSchemes((schemes) => withoutScheme(schemes, name));

/** Renames a scheme in place; false when nothing changed (see withRenamed). */
export function renameScheme(from: string, to: string): boolean {
  const schemes = loadSchemes();
  const after = withRenamed(schemes, from, to);
  if (after === schemes) return false;
  saveStored('schemes', after);
  return true;
}

/**
 * Puts a deleted scheme back as it was, in its old place. A scheme saved
 * under its name since stays: then nothing is put back, and the result is
 * false.
 */
export function restoreScheme(scheme: Scheme): boolean {
  const schemes = loadSchemes();
  const after = withRestored(schemes, scheme);
  if (after === schemes) return false;
  saveStored('schemes', after);
  return true;
}

export const loadRoutines = () => loadStored('routines');
export const saveRoutines = (routines: readonly Routine[]) => saveStored('routines', routines);
