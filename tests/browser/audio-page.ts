// Page-side helpers of the audio engine's browser tests, loaded into the
// blank test page as window.mods.audio.
import { AudioEngine, type AudioEngineOptions } from '../../web/audio/engine';
import { MATERIAL_COUNT, VOICINGS } from '../../web/audio/clamps';
import { createLimiter } from '../../web/audio/limiter';
import { seededRandom } from '../../web/audio/random-source';
import { ZoneBank } from '../../web/audio/recordings/zone-bank';
import { initCore, WasmSchedule } from '../../web/core';
import { makeLayout } from '../../web/stage/layout';
import { frequencyFromLength, toneFrequency } from '../../web/stage/scales';
import { setSceneBalls } from '../../web/ui/set-scene';
import { findStarterSet, STARTER_SETS } from '../../web/ui/starter-sets';
import { RATE } from './audio-analysis';

export * from './audio-analysis';

// A reproducible stand-in for Math.random, so two engines make the same
// strike noise and their renders can be compared sample for sample.
export const seeded = seededRandom;

// The metronome core, whose `WasmSchedule` is the beat clock the engine
// plays from. `loadCore` once per page, then `schedule` makes one.
export async function loadCore(): Promise<void> {
  await initCore();
}

export function schedule(tempo: number, start: number, measure: number): WasmSchedule {
  return new WasmSchedule(tempo, start, measure);
}

// Sample bases: the repository's recordings, or a place with none (every
// sampled material then keeps its synthesised row).
export const withSamples = (): string => location.origin + '/web/';
export const withoutSamples = (): string => location.origin + '/no-samples-here/';

// An engine on a fresh offline context of the given length, its timer off
// and its noise seeded; extra options go to the engine.
export function offlineEngine(seconds: number, options: AudioEngineOptions = {}) {
  const ctx = new OfflineAudioContext(1, Math.round(seconds * RATE), RATE);
  const engine = new AudioEngine(ctx, { startTimer: false, random: seeded(1), ...options });
  return { ctx, engine };
}

// Every zone of every recording, fetched and decoded once per page by the
// engine's own loader, for tests about what happens after loading.
let recordingsOnce: Promise<ZoneBank> | null = null;
export function recordings(): Promise<ZoneBank> {
  recordingsOnce ??= (async () => {
    const bank = new ZoneBank(new OfflineAudioContext(1, 1, RATE), withSamples());
    await Promise.all(Array.from({ length: MATERIAL_COUNT }, (_, m) => bank.prepare(m)));
    return bank;
  })();
  return recordingsOnce;
}

// An offline engine as after loading had finished, holding the page's
// shared recordings.
export async function engineWithRecordings(seconds: number, options: AudioEngineOptions = {}) {
  const made = offlineEngine(seconds, { sampleBase: withoutSamples(), ...options });
  made.engine.zones.adopt(await recordings());
  return made;
}

// The recording an engine plays for a note, or null when it has none ready.
export function zoneFor(engine: AudioEngine, material: number, frequency: number) {
  const pick = engine.zones.pick(material, frequency);
  return pick.kind === 'sample' ? pick.zone : null;
}

export const TICK = 0.025;

// Renders an offline context while playing the part of the engine's timer:
// rendering stops every 25 ms of audio time, `step` runs (it decides whether
// the engine ticks), and rendering goes on. Returns the first channel.
export async function renderStepped(
  ctx: OfflineAudioContext,
  step: (k: number, now: number) => void,
): Promise<Float32Array> {
  const seconds = ctx.length / ctx.sampleRate;
  for (let k = 1; k * TICK < seconds; k++) {
    ctx.suspend(k * TICK).then(() => {
      step(k, ctx.currentTime);
      void ctx.resume();
    });
  }
  const rendered = await ctx.startRendering();
  return rendered.getChannelData(0);
}

export async function render(ctx: OfflineAudioContext): Promise<Float32Array> {
  return (await ctx.startRendering()).getChannelData(0);
}

// Float samples travel to the test as base64 of their bytes (encoded
// natively, which is much faster than in script).
export async function pack(data: Float32Array): Promise<string> {
  const url = await new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(new Blob([data.slice()]));
  });
  return url.slice(url.indexOf(',') + 1);
}

export async function renderPacked(ctx: OfflineAudioContext): Promise<string> {
  return pack(await render(ctx));
}

// One beat of a ball of `material` at `bpm`, its first (accented) beat at
// `start`, handed out by a tick of the engine (which sets the ring length
// from the beat), rendered for `seconds` with the recordings loaded.
export async function renderBeat(beat: {
  bpm: number;
  material: number;
  fundamental: number;
  seconds: number;
  start: number;
}): Promise<{ data: Float32Array; buffer: AudioBuffer | null }> {
  await loadCore();
  const { ctx, engine } = await engineWithRecordings(beat.seconds);
  const tone = { material: beat.material, fundamental: beat.fundamental, intervals: [0] };
  const clock = schedule(beat.bpm, beat.start, 1);
  engine.register(clock, tone);
  engine.tick();
  engine.unregister(clock);
  clock.free();
  const zone = zoneFor(engine, beat.material, beat.fundamental);
  return { data: await render(ctx), buffer: zone?.buffer ?? null };
}

// A ball of a scene as the engine hears it: its tone, tempo and beat 0.
export interface SceneVoice {
  tone: { material: number; fundamental: number; intervals: readonly number[] };
  bpm: number;
  start: number;
  measure: number;
}

// How a render's output is limited: as the page limits it (the riding gain
// with the bend behind it), by the bend alone, or not at all.
export type Limiting = 'ride' | 'bend' | 'none';

function limitBy(ctx: OfflineAudioContext, engine: AudioEngine, limiting: Limiting): void {
  if (limiting === 'ride') return;
  const master = engine.mixer.master;
  master.disconnect();
  if (limiting === 'none') {
    master.connect(ctx.destination);
    return;
  }
  const limiter = createLimiter(ctx);
  master.connect(limiter.input);
  limiter.output.connect(ctx.destination);
}

// Renders a whole scene for `seconds` with the recordings loaded, the
// engine ticking every 25 ms as its timer would. Returns the first channel.
export async function renderSceneData(
  voices: readonly SceneVoice[],
  seconds: number,
  accent: 'ring' | 'soft' | 'off' = 'soft',
  limiting: Limiting = 'ride',
): Promise<Float32Array> {
  await loadCore();
  const { ctx, engine } = await engineWithRecordings(seconds);
  limitBy(ctx, engine, limiting);
  engine.setAccent(accent);
  const clocks = voices.map((v) => {
    const clock = schedule(v.bpm, v.start, v.measure);
    engine.register(clock, v.tone);
    return clock;
  });
  engine.tick();
  const data = await renderStepped(ctx, () => engine.tick());
  for (const clock of clocks) {
    engine.unregister(clock);
    clock.free();
  }
  return data;
}

// `renderSceneData`'s samples, packed for the test.
export async function renderScenePacked(
  voices: readonly SceneVoice[],
  seconds: number,
  accent: 'ring' | 'soft' | 'off' = 'soft',
  limiting: Limiting = 'ride',
): Promise<string> {
  return pack(await renderSceneData(voices, seconds, accent, limiting));
}

// Renders a scene as `renderSceneData` does and counts the samples at or
// beyond full scale: the ones a 16-bit output would clip.
export async function renderScene(
  voices: readonly SceneVoice[],
  seconds: number,
  accent: 'ring' | 'soft' | 'off' = 'soft',
): Promise<{ clipped: number; peak: number }> {
  const data = await renderSceneData(voices, seconds, accent);
  let clipped = 0;
  let peak = 0;
  for (const x of data) {
    const a = Math.abs(x);
    if (a >= 1) clipped++;
    if (a > peak) peak = a;
  }
  return { clipped, peak };
}

// The balls of a starter set as the stage starts them on a 1280 × 720
// window: tone from the fixed note or the thread the set hangs it on,
// beat 0 at `start` plus the entry offset, chord Single unless the set
// names one, four beats to the bar.
export function starterVoices(id: string, start: number): SceneVoice[] {
  const set = findStarterSet(id);
  if (!set) throw new Error(`no starter set ${id}`);
  const layout = makeLayout(1280, 720, 36);
  return setSceneBalls(set, layout).map((ball) => {
    const fundamental =
      ball.note !== undefined
        ? toneFrequency(ball.note)
        : frequencyFromLength(ball.length * layout.height, layout.minLength, layout.maxLength);
    const bpm = ball.bpm ?? 60;
    return {
      tone: { material: ball.material, fundamental, intervals: VOICINGS[ball.voicing ?? 0]! },
      bpm,
      start: start + (ball.offset ?? 0) * (60 / bpm),
      measure: 4,
    };
  });
}

export const starterSetIds = (): string[] => STARTER_SETS.map((set) => set.id);
