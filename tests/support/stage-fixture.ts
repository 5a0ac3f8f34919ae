// A stage for tests in Node: the real core, the real scene model, playback
// and frame loop, an audio clock the test moves by hand, and storage in
// memory, stored as the app stores it.
import { readFileSync } from 'node:fs';
import { KEYS } from '../../web/storage/stored';
import { fileURLToPath } from 'node:url';
import type { BeatSchedule, ToneRecord } from '../../web/audio/types';
import { instantiateCore } from '../../web/core';
import { Playback, type PlaybackAudio } from '../../web/playback/playback';
import type { Ball } from '../../web/scene/ball';
import { SceneModel, type NewBall } from '../../web/scene/model';
import { storedScene as storedForm } from '../../web/scene/snapshot';
import { FrameLoop, type FrameOutput } from '../../web/stage/frame-loop';
import { initialBallRadius, makeLayout } from '../../web/stage/layout';
import { Pointer, type PointerPage } from '../../web/stage/pointer';
import { scheduleMeasure, type StageSettings } from '../../web/stage/settings';
import type { Stage } from '../../web/stage/stage';
import { savePaused, saveScene, useStorage } from '../../web/storage';
import { MemoryStorage } from './memory-storage';

const WASM = fileURLToPath(new URL('../../build/core/metronome_core_bg.wasm', import.meta.url));

export async function loadCoreForTests(): Promise<void> {
  await instantiateCore(readFileSync(WASM));
}

// The audio engine's side of playback, with a clock that only moves when told.
export class ManualAudio implements PlaybackAudio {
  time = 100;
  paused = false;
  pausedFor = 0;
  resumes = 0;
  readonly registry = new Map<BeatSchedule, ToneRecord>();
  now(): number {
    return this.time;
  }
  register(schedule: BeatSchedule, tone: ToneRecord): void {
    this.registry.set(schedule, tone);
  }
  unregister(schedule: BeatSchedule): void {
    // Reading the schedule proves it has not been released yet.
    void schedule.beat_duration;
    this.registry.delete(schedule);
  }
  setTone(schedule: BeatSchedule, tone: ToneRecord): void {
    if (this.registry.has(schedule)) this.registry.set(schedule, tone);
  }
  setPaused(on: boolean, pausedFor = 0): void {
    this.paused = on;
    this.pausedFor = pausedFor;
  }
  async resume(): Promise<void> {
    this.resumes++;
  }
  // What a tick handed out, as the engine would: every registered
  // schedule's beats within the look-ahead; a beat taken back before it
  // sounded is no longer in the list.
  readonly handed: number[] = [];
  readonly #handedBy = new Map<BeatSchedule, number[]>();
  tick(): void {
    if (this.paused) return;
    for (const schedule of this.registry.keys()) {
      const beats = schedule.beats_until(this.time + 0.1);
      let mine = this.#handedBy.get(schedule);
      if (!mine) this.#handedBy.set(schedule, (mine = []));
      for (let i = 0; i < beats.length; i += 2) {
        this.handed.push(beats[i]!);
        mine.push(beats[i]!);
      }
    }
  }
  takeBack(schedule: BeatSchedule, from: number): void {
    const mine = this.#handedBy.get(schedule) ?? [];
    for (const time of mine.filter((t) => t >= from)) {
      this.handed.splice(this.handed.lastIndexOf(time), 1);
    }
    this.#handedBy.set(
      schedule,
      mine.filter((t) => t < from),
    );
  }
  readonly prepared: number[] = [];
  prepare(material: number): void {
    this.prepared.push(material);
  }
}

export const defaultSettings = (): StageSettings => ({
  material: 1,
  voicing: 0,
  showTempo: false,
  haptics: true,
  musical: false,
  measure: 4,
  accent: 'soft',
  presets: [],
  pictureDelayMs: 0,
});

export interface TestPage extends PointerPage {
  dragging: boolean;
  captured: number[];
}

export interface TestStage {
  stage: Stage;
  scene: SceneModel;
  playback: Playback;
  frames: FrameLoop;
  pointer: Pointer;
  settings: StageSettings;
  audio: ManualAudio;
  storage: MemoryStorage;
  page: TestPage;
  // Every 'stored' event, counted.
  stores: number;
}

export function makeStage(
  width = 1280,
  height = 720,
  settings = defaultSettings(),
  output: FrameOutput | null = null,
): TestStage {
  const storage = new MemoryStorage();
  useStorage(storage);
  const audio = new ManualAudio();
  const scene = new SceneModel(
    makeLayout(width, height, initialBallRadius(width, height)),
    settings,
    (m) => audio.prepare(m),
  );
  const playback = new Playback(audio, scene, { measure: () => scheduleMeasure(settings) });
  const frames = new FrameLoop(scene, playback, settings, output);
  const stage: Stage = { scene, playback, frames, settings };
  scene.ready = true;
  const page: TestPage = {
    dragging: false,
    captured: [] as number[],
    capture(id: number) {
      page.captured.push(id);
    },
    setDragging(on: boolean) {
      page.dragging = on;
    },
  };
  const pointer = new Pointer(stage, page);
  const t: TestStage = {
    stage,
    scene,
    playback,
    frames,
    pointer,
    settings,
    audio,
    storage,
    page,
    stores: 0,
  };
  scene.events.on('stored', () => {
    t.stores++;
    saveScene(storedForm(scene.balls, scene.layout));
  });
  playback.events.on('paused', ({ paused, hidden }) => {
    if (!hidden) savePaused(paused);
  });
  return t;
}

/** A new ball put on the stage, not started. */
export function place(t: TestStage, x: number, length: number, options: NewBall = {}): Ball {
  const ball = t.scene.create(x, length, options);
  t.scene.add(ball);
  return ball;
}

export function storedScene(storage: MemoryStorage): unknown {
  const text = storage.items.get(KEYS.scene);
  return text === undefined ? undefined : JSON.parse(text);
}
