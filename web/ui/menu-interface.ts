// The record through which the menu sheet reads and changes the stage. The
// sheet never touches the stage itself, so everything it can do is listed
// here, and every setting it changes is stored the moment it changes.
import type { VoiceRouter } from '../audio/voice-routing';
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
  type Scheme,
} from '../storage';
import { hasNoTempo, type BallChange } from '../stage/ball';
import type { Practice } from '../stage/practice';
import type { SilenceSettings, TrainerSettings } from '../stage/practice-plan';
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
  noTempo?: boolean; // at rest, never given a tempo: the card shows none
}

export interface PracticeValues {
  trainer: TrainerSettings;
  silence: SilenceSettings;
  timerMinutes: number;
}

export interface PracticeChange {
  trainer?: Partial<TrainerSettings>;
  silence?: Partial<SilenceSettings>;
  timerMinutes?: number;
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
  // A scheme was deleted from its card (and can be brought back for a while).
  onSchemeDeleted(scheme: Scheme): void;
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
  // The Practice tab; a stage without practice leaves the tab inert.
  getPractice?(): PracticeValues;
  onPracticeChange?(change: PracticeChange): void;
}

// What the interface needs of the controls around the stage. The sheet is
// built after the interface, so these are looked up when called.
export interface ControlsLink {
  updateSetName(): void;
  rebuildMenu(): void;
  refreshTexts(): void;
  // Every ball was given one tempo (tap tempo, the classic scale).
  tempoForAll?(bpm: number): void;
  schemeDeleted?(scheme: Scheme): void;
}

export function makeMenuInterface(
  stage: StageController,
  engine: Pick<VoiceRouter, 'setAccent'>,
  controls: ControlsLink,
  practice: Practice | null = null,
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
        noTempo: hasNoTempo(ball),
      })),
    getShowTempo: () => settings.showTempo,
    getHaptics: () => settings.haptics,
    getMusical: () => settings.musical,
    getMeasure: () => settings.measure,
    getAccent: () => settings.accent,
    getPictureDelay: () => settings.pictureDelayMs,

    onPresets: setPresets,
    onEditBall: (index, change) => {
      stage.wakeAudio();
      stage.editBall(index, change);
    },
    onLoadConfig: (tempos, balls, name) => {
      stage.wakeAudio();
      setPresets(tempos);
      applyScene(stage, balls, true);
      stage.setLabel = { type: 'scheme', name };
      controls.updateSetName();
    },
    onOpenSet: (set) => {
      stage.wakeAudio();
      applyScene(stage, setSceneBalls(set, stage.layout), true);
      stage.setLabel = { type: 'builtin', id: set.id };
      controls.updateSetName();
    },
    onClearScene: () => clearStage(stage),
    onSchemeDeleted: (scheme) => controls.schemeDeleted?.(scheme),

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
      // Sounding balls take the new measure (and the classic scale) from
      // their next beat; the Tempos tab gains or drops the classic scale.
      stage.retuneSounding();
      controls.rebuildMenu();
    },
    onMeasureChange: (beats) => {
      settings.measure = clampMeasure(beats);
      saveMeasure(settings.measure);
      stage.retuneSounding();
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
    ...(practice && {
      getPractice: () => ({
        trainer: { ...practice.trainer },
        silence: { ...practice.silence },
        timerMinutes: practice.timerMinutes,
      }),
      onPracticeChange: (change: PracticeChange) => {
        if (change.silence) practice.setSilence(change.silence);
        if (change.trainer) practice.setTrainer(change.trainer);
        if (change.timerMinutes !== undefined) practice.setTimerMinutes(change.timerMinutes);
      },
    }),
  };
}
