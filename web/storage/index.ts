// Everything that survives a restart, for the stage and the menus.
export { KEYS } from './keys';
export { useStorage, type KeyValueStorage } from './store';
export { DEFAULT_PRESETS, clampTempo, loadPresets, savePresets, resetPresets } from './presets';
export { type SceneBall, loadScene, saveScene, sanitizeSceneBalls, storedSceneBall } from './scene';
export { type Scheme, loadSchemes, saveScheme, deleteScheme, restoreScheme } from './schemes';
export { type SetLabel, loadSetLabel, saveSetLabel } from './set-label';
export * from './settings';
export {
  loadTrainer,
  saveTrainer,
  loadSilence,
  saveSilence,
  loadTimerMinutes,
  saveTimerMinutes,
} from './practice';
