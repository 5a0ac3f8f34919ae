// A stage for tests in Node: the real core, an audio clock the test moves
// by hand, and storage in memory.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { AccentMode, BeatSchedule, ToneRecord } from '../audio/types';
import { instantiateCore } from '../core';
import { useStorage } from '../storage';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { StageController, type StageAudio } from './controller';
import { initialBallRadius, makeLayout } from './layout';
import type { StageSettings } from './settings';
import { watchHolds, type PointerPage } from './pointer';

const WASM = fileURLToPath(new URL('../../build/core/metronome_core_bg.wasm', import.meta.url));

export async function loadCoreForTests(): Promise<void> {
  await instantiateCore(readFileSync(WASM));
}

// The audio engine's side of the stage, with a clock that only moves when told.
export class ManualAudio implements StageAudio {
  time = 100;
  paused = false;
  pausedFor = 0;
  accent: AccentMode = 'soft';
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
  setAccent(mode: AccentMode): void {
    this.accent = mode;
  }
  async resume(): Promise<void> {
    this.resumes++;
  }
  // What a tick handed out, as the engine would: every registered
  // schedule's beats within the look-ahead.
  readonly handed: number[] = [];
  tick(): void {
    if (this.paused) return;
    for (const schedule of this.registry.keys()) {
      const beats = schedule.beats_until(this.time + 0.1);
      for (let i = 0; i < beats.length; i += 2) this.handed.push(beats[i]!);
    }
  }
  readonly prepared: number[] = [];
  async prepare(material: number): Promise<void> {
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

export interface TestStage {
  stage: StageController;
  audio: ManualAudio;
  storage: MemoryStorage;
  page: PointerPage & { dragging: boolean; captured: number[] };
}

export function makeStage(width = 1280, height = 720, settings = defaultSettings()): TestStage {
  const storage = new MemoryStorage();
  useStorage(storage);
  const audio = new ManualAudio();
  const stage = new StageController(
    audio,
    makeLayout(width, height, initialBallRadius(width, height)),
    settings,
  );
  stage.ready = true;
  const page = {
    dragging: false,
    captured: [] as number[],
    capture(id: number) {
      page.captured.push(id);
    },
    setDragging(on: boolean) {
      page.dragging = on;
    },
  };
  watchHolds(stage, page);
  return { stage, audio, storage, page };
}

export function storedScene(storage: MemoryStorage): unknown {
  const text = storage.items.get('metronome.scene.v1');
  return text === undefined ? undefined : JSON.parse(text);
}
