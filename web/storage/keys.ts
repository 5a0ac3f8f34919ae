// The local-storage keys of everything that survives a restart. The version
// suffix changes only when a stored form changes incompatibly, so that an old
// value is ignored rather than misread.
export const KEYS = Object.freeze({
  presets: 'metronome.presets.v2',
  schemes: 'metronome.configs.v1',
  scene: 'metronome.scene.v1',
  language: 'metronome.lang.v1',
  materialsOpen: 'metronome.materialsopen.v1',
  material: 'metronome.material.v1',
  showTempo: 'metronome.showtempo.v1',
  haptics: 'metronome.haptics.v1',
  voicing: 'metronome.voicing.v1',
  paused: 'metronome.paused.v1',
  setLabel: 'metronome.setname.v1',
  musical: 'metronome.musical.v1',
  measure: 'metronome.measure.v1',
  accent: 'metronome.accent.v1',
  trainer: 'metronome.trainer.v1',
  silence: 'metronome.silence.v1',
  timer: 'metronome.timer.v1',
  pictureDelay: 'metronome.avoffset.v1',
});
