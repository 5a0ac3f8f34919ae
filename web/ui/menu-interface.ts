// The record through which the menu sheet reads and changes the stage. The
// sheet never touches the stage itself, so everything it can do is listed
// here, and every setting it changes is stored the moment it changes.
import type { AudioEngine } from '../audio/engine';
import {
  clampMeasure,
  saveAccent,
  saveHaptics,
  saveMeasure,
  saveMusical,
  savePictureDelay,
  clampPictureDelay,
  savePresets,
  saveShowTempo,
  type AccentMode,
  type SceneBall,
} from '../storage';
import type { BallChange } from '../stage/ball';
import type { StageController } from '../stage/controller';
import { applyScene, clearStage } from '../stage/scene-ops';
import { setSceneBalls } from './set-scene';
import type { StarterSet } from './starter-sets';

export interface BallSummary {
  bpm: number;
  note: number | null; // null: Auto
  material: number;
  voicing: number;
  offset: number; // entry offset in beats
}

export interface MenuInterface {
  getPresets(): number[];
  getScene(): SceneBall[];
  getSceneBalls(): BallSummary[];
  getShowTempo(): boolean;
  getHaptics(): boolean;
  getMusical(): boolean;
  getMeasure(): number;
  getAccent(): AccentMode;
  getPictureDelay(): number;
  onPresets(list: number[]): void;
  onEditBall(index: number, change: BallChange): void;
  onLoadConfig(tempos: number[], balls: SceneBall[], name: string): void;
  onOpenSet(set: StarterSet): void;
  onClearScene(): void;
  onShowTempoChange(on: boolean): void;
  onHapticsChange(on: boolean): void;
  onMusicalChange(on: boolean): void;
  onMeasureChange(beats: number): void;
  onAccentChange(mode: AccentMode): void;
  // While the slider moves the stage shows each value at once; `done` marks
  // the value the user let go at, which is stored.
  onPictureDelayChange(ms: number, done: boolean): void;
  onTapTempo(bpm: number): void;
  onLanguageChange(): void;
}

// What the interface needs of the controls around the stage. The sheet is
// built after the interface, so these are looked up when called.
export interface ControlsLink {
  updateSetName(): void;
  rebuildMenu(): void;
  refreshTexts(): void;
  // Every ball was given one tempo (tap tempo, the classic scale).
  tempoForAll?(bpm: number): void;
}

export function makeMenuInterface(
  stage: StageController,
  engine: Pick<AudioEngine, 'setAccent'>,
  controls: ControlsLink,
): MenuInterface {
  const settings = stage.settings;
  const setPresets = (list: readonly number[]): void => {
    settings.presets = [...list];
    savePresets(settings.presets);
  };
  return {
    getPresets: () => [...settings.presets],
    getScene: () => stage.sceneSnapshot(),
    getSceneBalls: () =>
      stage.balls.map((ball) => ({
        bpm: ball.bpm,
        note: ball.note,
        material: ball.material,
        voicing: ball.voicing,
        offset: ball.offsetBeats,
      })),
    getShowTempo: () => settings.showTempo,
    getHaptics: () => settings.haptics,
    getMusical: () => settings.musical,
    getMeasure: () => settings.measure,
    getAccent: () => settings.accent,
    getPictureDelay: () => settings.pictureDelayMs,

    onPresets: setPresets,
    onEditBall: (index, change) => stage.editBall(index, change),
    onLoadConfig: (tempos, balls, name) => {
      setPresets(tempos);
      applyScene(stage, balls, true);
      stage.setLabel = { type: 'scheme', name };
      controls.updateSetName();
    },
    onOpenSet: (set) => {
      applyScene(stage, setSceneBalls(set, stage.layout), true);
      stage.setLabel = { type: 'builtin', id: set.id };
      controls.updateSetName();
    },
    onClearScene: () => clearStage(stage),

    onShowTempoChange: (on) => {
      settings.showTempo = on;
      saveShowTempo(on);
    },
    onHapticsChange: (on) => {
      settings.haptics = on;
      saveHaptics(on);
    },
    onMusicalChange: (on) => {
      settings.musical = on;
      saveMusical(on);
      // Sounding balls take the new measure; the Tempos tab gains or drops
      // the classic scale.
      stage.restartSounding();
      controls.rebuildMenu();
    },
    onMeasureChange: (beats) => {
      settings.measure = clampMeasure(beats);
      saveMeasure(settings.measure);
      if (settings.musical) stage.restartSounding();
    },
    onAccentChange: (mode) => {
      settings.accent = mode;
      saveAccent(mode);
      engine.setAccent(mode);
    },
    onPictureDelayChange: (ms, done) => {
      settings.pictureDelayMs = clampPictureDelay(ms);
      if (done) savePictureDelay(settings.pictureDelayMs);
      stage.requestFrame();
    },
    onTapTempo: (bpm) => {
      stage.applyTempoToAll(bpm);
      if (stage.balls.length > 0) controls.tempoForAll?.(stage.balls[0]!.bpm);
    },
    onLanguageChange: () => controls.refreshTexts(),
  };
}
