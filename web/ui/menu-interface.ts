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
import { ballHasNoTempo, type BallChange } from '../scene/ball';
import { storedScene } from '../scene/snapshot';
import type { Practice } from '../playback/practice';
import type { SilenceSettings, TrainerSettings } from '../stage/practice-plan';
import { tapTempo, tempoForAll } from '../stage/key-ops';
import { applyScene } from '../stage/scene-ops';
import { scheduleMeasure, type StageSettings } from '../stage/settings';
import type { Stage } from '../stage/stage';
import type { MidiExportRequest } from '../export/midi-export';
import { loadCountIn } from '../storage';
import { setSceneBalls } from './set-scene';
import type { StarterSet } from './starter-sets';

export interface BallSummary {
  bpm: number;
  note: number | null; // null: Auto
  tone: number; // the tone it sounds: its note, else its thread's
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

/** What a MIDI file of the scene holds, but its length. */
export type MidiScene = Omit<MidiExportRequest, 'bars' | 'minutes'>;

export interface MenuInterface {
  getPresets(): number[];
  getScene(): SceneBall[];
  /** The scene as a MIDI file plays it (all but its length), or null when the stage is empty. */
  getMidiScene(): MidiScene | null;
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
  // A tempo of the classic scale chosen in the Tempos tab: every ball takes it.
  onTempoForAll(bpm: number): void;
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
  // Every ball was given one tempo (the classic scale).
  tempoForAll?(bpm: number): void;
  // Tap tempo set the lead ball (and the others by its factor) to a tempo.
  tapped?(bpm: number): void;
  schemeDeleted?(scheme: Scheme): void;
  // The user cleared a scene that had balls (it can be brought back for a while).
  sceneCleared?(): void;
}

export function makeMenuInterface(
  stage: Stage,
  settings: StageSettings,
  engine: Pick<VoiceRouter, 'setAccent'>,
  controls: ControlsLink,
  practice: Practice | null = null,
): MenuInterface {
  const { scene, playback, frames } = stage;
  // The measure and the classic scale of every sounding ball follow the
  // settings from its next beat.
  const retune = (): void => {
    playback.setMeasure(scheduleMeasure(settings));
    if (!settings.musical) return;
    scene.group(() => {
      for (const ball of scene.balls) {
        if (ball.play.sounding) scene.edit(ball, { bpm: ball.music.bpm });
      }
    });
  };
  const setPresets = (list: readonly number[]): void => {
    settings.presets = [...list];
    savePresets(settings.presets);
  };
  return {
    getPresets: () => [...settings.presets],
    getScene: () =>
      storedScene(scene.balls, scene.layout, (b) => practice?.tempoBefore(b) ?? undefined),
    // As the stage would play it from a start: every ball on one beat 0,
    // after the count-in chosen, with practice as it is set now.
    getMidiScene: () => {
      if (scene.balls.length === 0) return null;
      const lead = scene.lead();
      return {
        scene: storedScene(scene.balls, scene.layout, (b) => practice?.tempoBefore(b)),
        lead: lead ? scene.balls.indexOf(lead) : 0,
        layout: scene.layout,
        measure: scheduleMeasure(settings),
        accent: settings.accent,
        countInBars: loadCountIn().bars,
        practice: practice?.active ?? false,
        ...(practice && { trainer: { ...practice.trainer }, silence: { ...practice.silence } }),
      };
    },
    getSceneBalls: () =>
      scene.balls.map((ball) => ({
        bpm: ball.music.bpm,
        note: ball.music.note,
        tone: scene.toneIndexOf(ball),
        material: ball.music.material,
        voicing: ball.music.voicing,
        offset: ball.music.offsetBeats,
        noTempo: ballHasNoTempo(ball),
      })),
    getShowTempo: () => settings.showTempo,
    getHaptics: () => settings.haptics,
    getMusical: () => settings.musical,
    getMeasure: () => settings.measure,
    getAccent: () => settings.accent,
    getPictureDelay: () => settings.pictureDelayMs,

    onPresets: setPresets,
    onEditBall: (index, change) => {
      const ball = scene.balls[index];
      if (!ball) return;
      playback.wake();
      scene.edit(ball, change);
    },
    onLoadConfig: (tempos, balls, name) => {
      playback.wake();
      setPresets(tempos);
      applyScene(stage, balls, true);
      scene.setLabel({ type: 'scheme', name });
      controls.updateSetName();
    },
    onOpenSet: (set) => {
      playback.wake();
      applyScene(stage, setSceneBalls(set, scene.layout), true);
      scene.setLabel({ type: 'builtin', id: set.id });
      controls.updateSetName();
    },
    onClearScene: () => {
      const any = scene.balls.length > 0;
      scene.clear(true);
      controls.updateSetName();
      if (any) controls.sceneCleared?.();
    },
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
      retune();
      controls.rebuildMenu();
    },
    onMeasureChange: (beats) => {
      settings.measure = clampMeasure(beats);
      saveMeasure(settings.measure);
      retune();
    },
    onAccentChange: (mode) => {
      settings.accent = mode;
      saveAccent(mode);
      engine.setAccent(mode);
    },
    onPictureDelayChange: (ms, done) => {
      settings.pictureDelayMs = clampPictureDelay(ms);
      if (done) savePictureDelay(settings.pictureDelayMs);
      frames.requestFrame();
    },
    onTapTempo: (bpm) => {
      const tempo = tapTempo(stage, bpm);
      if (tempo !== null) controls.tapped?.(tempo);
    },
    onTempoForAll: (bpm) => {
      const tempo = tempoForAll(stage, bpm);
      if (tempo !== null) controls.tempoForAll?.(tempo);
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
