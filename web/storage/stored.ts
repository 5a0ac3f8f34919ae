// Everything that survives a restart, one entry per local-storage key: its
// key, what a first start reads, how a stored text becomes a value and how
// a value becomes its stored text. Loading and saving follow from here, and
// the keys are spelled nowhere else.
//
// The stored forms are what users' profiles already hold, so they change
// only with a new key: flags are "1" or "0", numbers their decimal text,
// words themselves, records JSON. The version suffix of a key changes only
// when its form changes incompatibly, so that an old value is ignored
// rather than misread.
//
// Reading never fails. An absent or unreadable key gives its default; a
// stored number out of range is clamped (text that is no number gives what
// its clamp gives for none); a record that does not parse gives the
// default, and a malformed field or list element is dropped on its own,
// without its neighbours.
import { clampMaterial, clampVoicing } from '../audio/clamps';
import {
  clampTimerMinutes,
  COUNT_IN_DEFAULTS,
  sanitizeCountIn,
  type CountInSettings,
  MUTE_DEFAULTS,
  sanitizeMute,
  type MuteSettings,
  sanitizeSilence,
  sanitizeTrainer,
  SILENCE_DEFAULTS,
  TRAINER_DEFAULTS,
  type SilenceSettings,
  type TrainerSettings,
} from './practice-forms';
import {
  LISTEN_DEFAULTS,
  MATCH_DEFAULT,
  parseMatchChoice,
  sanitizeListen,
  type ListenSettings,
  type MatchChoice,
} from './listen-forms';
import { sanitizeLog, storedLog, type LogSession } from './practice-log';
import { DEFAULT_PRESETS, storedTempos } from './presets';
import { sanitizeSceneBalls, storedSceneBall, type SceneBall } from './scene';
import { sanitizeRoutines, storedRoutine, type Routine } from './routines';
import { sanitizeSchemes, storedScheme, type Scheme } from './schemes';
import { sanitizeSetLabel, type SetLabel } from './set-label';
import {
  ACCENT_MODES,
  clampMeasure,
  clampPictureDelay,
  DEFAULT_MEASURE,
  LANGUAGE_CODES,
} from './setting-forms';
import { readText, removeKey, writeText } from './store';
import { parseJson } from './values';

/** One stored key: values of type T are read, values of type W written. */
export interface StoredEntry<T, W = T> {
  readonly key: string;
  /** What a first start reads, and what a key that cannot be read gives. */
  readonly fallback: Readonly<T>;
  /** The value of a stored text (null: none or unreadable); never throws. */
  parse(text: string | null): T;
  /** The stored text of a value; null keeps nothing, removing the key. */
  format(value: W): string | null;
}

// A flag is on only when stored as "1"; absent, it takes its default.
function flag(key: string, fallback: boolean): StoredEntry<boolean> {
  return {
    key,
    fallback,
    parse: (text) => (text === null ? fallback : text === '1'),
    format: (on) => (on ? '1' : '0'),
  };
}

// Decimal text, read the way the page converts it (an empty text is 0,
// letters are NaN) and clamped both when read and when written.
function decimal(key: string, fallback: number, clamp: (n: number) => number): StoredEntry<number> {
  return {
    key,
    fallback,
    parse: (text) => (text === null ? fallback : clamp(Number(text))),
    format: (n) => String(clamp(n)),
  };
}

// One of a few words, stored as itself; any other text gives the default.
function word<W extends string, F extends W | null>(
  key: string,
  words: readonly W[],
  fallback: F,
): StoredEntry<W | F, W> {
  return {
    key,
    fallback,
    parse: (text) => (words.includes(text as W) ? (text as W) : fallback),
    format: (w) => w,
  };
}

// A JSON record: a text that is absent or does not parse gives a fresh copy
// of the default; anything parsed passes through its sanitizer. `toJson`
// gives what is written, or undefined for nothing (the key is removed).
function record<T, W = T>(
  key: string,
  fallback: Readonly<T>,
  fromJson: (value: unknown) => T,
  toJson: (value: W) => unknown,
): StoredEntry<T, W> {
  return {
    key,
    fallback,
    parse(text) {
      const value = parseJson(text);
      return value === undefined ? (JSON.parse(JSON.stringify(fallback)) as T) : fromJson(value);
    },
    format(value) {
      const json = toJson(value);
      return json === undefined ? null : JSON.stringify(json);
    },
  };
}

export const STORED = Object.freeze({
  /** The favourite tempos, stored as the menu holds them; read sorted. */
  presets: record<number[], readonly number[]>(
    'metronome.presets.v2',
    DEFAULT_PRESETS,
    storedTempos,
    (list) => list,
  ),
  /** The saved schemes, newest first. */
  schemes: record<Scheme[], readonly Scheme[]>(
    'metronome.configs.v1',
    [],
    sanitizeSchemes,
    (list) => list.map(storedScheme),
  ),
  /** The routines, in the user's order. */
  routines: record<Routine[], readonly Routine[]>(
    'metronome.routines.v1',
    [],
    sanitizeRoutines,
    (list) => list.map(storedRoutine),
  ),
  /**
   * The scene; null when there is none or it does not parse (the stage then
   * places its default ball). A stored value that is not a list is empty.
   */
  scene: record<SceneBall[] | null, readonly SceneBall[]>(
    'metronome.scene.v1',
    null,
    sanitizeSceneBalls,
    (balls) => balls.map(storedSceneBall),
  ),
  /** The chosen language; null when none is (the desktop's locale decides). */
  language: word('metronome.lang.v1', LANGUAGE_CODES, null),
  materialsOpen: flag('metronome.materialsopen.v1', true),
  material: decimal('metronome.material.v1', 1, clampMaterial),
  showTempo: flag('metronome.showtempo.v1', false),
  haptics: flag('metronome.haptics.v1', true),
  voicing: decimal('metronome.voicing.v1', 0, clampVoicing),
  paused: flag('metronome.paused.v1', false),
  /** The label of the opened set or scheme; no label removes the key. */
  setLabel: record<SetLabel | null>(
    'metronome.setname.v1',
    null,
    sanitizeSetLabel,
    (label) => sanitizeSetLabel(label) ?? undefined,
  ),
  musical: flag('metronome.musical.v1', false),
  measure: decimal('metronome.measure.v1', DEFAULT_MEASURE, clampMeasure),
  accent: word('metronome.accent.v1', ACCENT_MODES, 'soft'),
  trainer: record<TrainerSettings>(
    'metronome.trainer.v1',
    TRAINER_DEFAULTS,
    sanitizeTrainer,
    sanitizeTrainer,
  ),
  silence: record<SilenceSettings>(
    'metronome.silence.v1',
    SILENCE_DEFAULTS,
    sanitizeSilence,
    sanitizeSilence,
  ),
  /** Random silence: bars or beats left out by chance. */
  mute: record<MuteSettings>('metronome.mute.v1', MUTE_DEFAULTS, sanitizeMute, sanitizeMute),
  /** The lead's beat in its bar, large on the stage. */
  showCount: flag('metronome.showcount.v1', false),
  /** Bars counted before the stage sounds again; 0 counts none. */
  countIn: record<CountInSettings>(
    'metronome.countin.v1',
    COUNT_IN_DEFAULTS,
    sanitizeCountIn,
    sanitizeCountIn,
  ),
  /** Minutes before the stage pauses itself; 0 is off. */
  timer: decimal('metronome.timer.v1', 0, clampTimerMinutes),
  /** Picture delay in ms, positive drawing the picture later. */
  pictureDelay: decimal('metronome.avoffset.v1', 0, clampPictureDelay),
  /** Hearing the player, and the round trip its calibration measured. */
  listen: record<ListenSettings>(
    'metronome.listen.v1',
    LISTEN_DEFAULTS,
    sanitizeListen,
    sanitizeListen,
  ),
  /** Whose beats the player's strikes are matched to: "every", "lead" or a ball's number. */
  listenMatch: {
    key: 'metronome.listenmatch.v1',
    fallback: MATCH_DEFAULT,
    parse: parseMatchChoice,
    format: (choice: MatchChoice) => String(parseMatchChoice(String(choice))),
  } satisfies StoredEntry<MatchChoice>,
  /** The practice log, oldest session first, at most LOG_CAP of them. */
  log: record<LogSession[], readonly LogSession[]>('metronome.log.v1', [], sanitizeLog, storedLog),
});

export type StoredName = keyof typeof STORED;
/** What `loadStored(name)` gives. */
export type StoredValue<N extends StoredName> = ReturnType<(typeof STORED)[N]['parse']>;
/** What `saveStored(name, value)` takes. */
export type StoredInput<N extends StoredName> = Parameters<(typeof STORED)[N]['format']>[0];

// The same table seen entry by entry, so that an entry looked up by a name
// of type N keeps its own value types.
const TABLE: { readonly [N in StoredName]: StoredEntry<StoredValue<N>, StoredInput<N>> } = STORED;

/** The local-storage key of every entry, by name. */
export const KEYS = Object.freeze(
  Object.fromEntries(Object.entries(STORED).map(([name, entry]) => [name, entry.key])),
) as { readonly [N in StoredName]: string };

/** The stored value of an entry, or its default. */
export function loadStored<N extends StoredName>(name: N): StoredValue<N> {
  const entry = TABLE[name];
  return entry.parse(readText(entry.key));
}

/** Stores a value in its entry's form; a value that cannot be written is dropped. */
export function saveStored<N extends StoredName>(name: N, value: StoredInput<N>): void {
  const entry = TABLE[name];
  let text: string | null;
  try {
    text = entry.format(value);
  } catch {
    // A record JSON cannot write (a cycle): dropped like a failed write.
    return;
  }
  if (text === null) removeKey(entry.key);
  else writeText(entry.key, text);
}

/** Removes an entry's key, so that the next start reads its default. */
export function forgetStored(name: StoredName): void {
  removeKey(STORED[name].key);
}
