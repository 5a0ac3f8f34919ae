// Page-side helpers for rendering a scene offline the way the app plays it,
// loaded into the blank test page as window.mods.scenes: the stage's
// settings and layout, the stage's owners on an engine of an offline
// context, and a click track rendered by the export, its pieces joined.
import { AudioEngine, type AudioEngineOptions } from '../../web/audio/engine';
import { ZoneBank } from '../../web/audio/recordings/zone-bank';
import { BeatSource, type BeatSourceOptions } from '../../web/export/beat-source';
import type { ExportLength } from '../../web/export/length';
import { renderPieces } from '../../web/export/render';
import { Playback } from '../../web/playback/playback';
import { SceneModel, type SceneSettings } from '../../web/scene/model';
import { makeLayout } from '../../web/stage/layout';
import { seeded, withoutSamples, withSamples } from './audio-page';

export interface StageSettingsForTests extends SceneSettings {
  showTempo: boolean;
  haptics: boolean;
  measure: number;
  accent: 'soft' | 'ring' | 'off';
  presets: number[];
}

/** The stage's settings as a fresh profile has them, in bars of four. */
export function sceneSettings(change: Partial<StageSettingsForTests> = {}): StageSettingsForTests {
  return {
    material: 0,
    voicing: 0,
    showTempo: false,
    haptics: false,
    musical: false,
    measure: 4,
    accent: 'soft',
    presets: [],
    ...change,
  };
}

/** The layout of a window of 1280 by 720 pixels. */
export const stageLayout = () => makeLayout(1280, 720, 36);

/** The recordings of these materials, decoded at the export's rate (none without samples). */
export async function preparedZones(
  materials: readonly number[],
  sampleBase = withSamples(),
): Promise<ZoneBank> {
  const zones = new ZoneBank(new OfflineAudioContext(2, 1, 48000), sampleBase);
  for (const m of materials) await zones.prepare(m);
  return zones;
}

/**
 * The stage's scene model and playback on an engine of a fresh offline
 * context (its timer off, its noise seeded), for a test to play the part
 * of the timer; extra options go to the engine.
 */
export function offlineStage(
  seconds: number,
  options: AudioEngineOptions & {
    channels?: number;
    rate?: number;
    settings?: StageSettingsForTests;
  } = {},
) {
  const { channels = 1, rate = 48000, settings = sceneSettings(), ...engineOptions } = options;
  const ctx = new OfflineAudioContext(channels, Math.round(seconds * rate), rate);
  const engine = new AudioEngine(ctx, {
    startTimer: false,
    random: seeded(1),
    sampleBase: withoutSamples(),
    ...engineOptions,
  });
  const scene = new SceneModel(stageLayout(), settings);
  const playback = new Playback(engine, scene, { measure: () => settings.measure });
  scene.ready = true;
  return { ctx, engine, scene, playback };
}

export interface TrackRequest extends Partial<BeatSourceOptions> {
  balls: BeatSourceOptions['balls'];
  length: ExportLength;
  zones: ZoneBank;
  pieceSeconds?: number;
}

/** The click track of a scene as the export renders it: interleaved stereo, every piece joined. */
export async function renderTrack(request: TrackRequest): Promise<Float32Array> {
  const measure = request.measure ?? 4;
  const source = new BeatSource({
    layout: stageLayout(),
    settings: sceneSettings({ measure }),
    accent: 'soft',
    countInBars: 0,
    practice: false,
    ...request,
    measure,
  });
  const parts: Float32Array[] = [];
  try {
    for await (const piece of renderPieces({
      source,
      length: request.length,
      measure,
      zones: request.zones,
      sampleBase: withoutSamples(),
      pieceSeconds: request.pieceSeconds,
    })) {
      parts.push(piece.samples);
    }
  } finally {
    source.dispose();
  }
  const all = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    all.set(p, at);
    at += p.length;
  }
  return all;
}

/** The left channel of interleaved stereo. */
export function leftOf(stereo: Float32Array): Float32Array {
  return stereo.filter((_, i) => i % 2 === 0);
}
