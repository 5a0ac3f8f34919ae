// Everything that survives a restart, for the stage and the menus.
export {
  KEYS,
  STORED,
  loadStored,
  saveStored,
  forgetStored,
  type StoredEntry,
  type StoredName,
  type StoredValue,
  type StoredInput,
} from './stored';
export { useStorage, type KeyValueStorage } from './store';
export { DEFAULT_PRESETS, clampTempo } from './presets';
export { type SceneBall, sanitizeSceneBalls, storedSceneBall } from './scene';
export { type Scheme } from './schemes';
export {
  type Routine,
  type RoutineItem,
  ROUTINE_MAX_BARS,
  ROUTINE_MIN_MINUTES,
  ROUTINE_MAX_MINUTES,
  freeRoutineName,
  playableItems,
  sanitizeRoutines,
  withRoutineMoved,
  withRoutineRenamed,
  withRoutineRestored,
} from './routines';
export { type SetLabel } from './set-label';
export {
  type TrainerMode,
  type TrainerSettings,
  type SilenceSettings,
  type CountInSettings,
  type MuteSettings,
  type MuteUnit,
  MUTE_DEFAULTS,
  MUTE_MAX_MINUTES,
  sanitizeMute,
  COUNT_IN_MAX_BARS,
  sanitizeCountIn,
  TRAINER_DEFAULTS,
  SILENCE_DEFAULTS,
} from './practice-forms';
export {
  type ListenSettings,
  LISTEN_DEFAULTS,
  type MatchChoice,
  MATCH_BALL_MAX,
  parseMatchChoice,
} from './listen-forms';
export { type LogSession, LOG_CAP } from './practice-log';
export * from './settings';
