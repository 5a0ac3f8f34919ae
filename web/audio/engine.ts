// The audio engine: one audio context whose clock is the clock of the whole
// stage, a registry of sounding beat schedules, and a look-ahead scheduler
// that turns their beats into notes of the instrument voices.
import { clampMaterial } from './clamps';
import { expandClick, ringDecay } from './click';
import { createNoise } from './noise';
import { chooseVoice } from './routing';
import { defaultSampleBase, loadSampleBuffers } from './sample-loader';
import { SAMPLE_MAP } from './sample-map';
import type { AccentMode, BeatSchedule, ToneRecord } from './types';
import { QUIET } from './voice-plans';
import * as voices from './voices';

// The timer only has to come round well within the look-ahead: a callback
// up to 75 ms late still places every beat on its own time.
export const TICK_MS = 25;
export const LOOK_AHEAD = 0.1;
export const MASTER_LEVEL = 0.8;
// Mute and pause fade over a few of these rather than cutting.
export const GAIN_TIME_CONSTANT = 0.02;
// Far below the last bit of 16-bit output, so it is never heard.
export const FLOOR_OFFSET = 1e-7;

export type EngineContext = AudioContext | OfflineAudioContext;

export interface AudioEngineOptions {
  // Run `tick` from a 25 ms interval timer (default). Off lets the owner of
  // an offline context drive the ticks itself.
  startTimer?: boolean;
  // What the page-relative sample paths are resolved against; by default the
  // document's own location.
  sampleBase?: string | URL;
  // Source of the strike noise; fixed to reproduce a render exactly.
  random?: () => number;
}

export class AudioEngine {
  readonly ctx: EngineContext;
  readonly master: GainNode;
  readonly noise: AudioBuffer;
  readonly metronomes = new Map<BeatSchedule, ToneRecord>();
  timer: ReturnType<typeof setInterval> | null = null;
  buffers: (AudioBuffer | null)[] = SAMPLE_MAP.map(() => null);
  muted = false;
  paused = false;
  accent: AccentMode = 'soft';
  // Settles once every recording has been tried and `buffers` replaced.
  readonly samplesLoaded: Promise<void>;

  private readonly floor: ConstantSourceNode;
  private readonly sampleBase: string | URL | undefined;
  private readonly random: () => number;
  private disposed = false;
  private readonly onStateChange = (): void => {
    const state = this.ctx.state as string;
    if (this.paused || state === 'running' || state === 'closed') return;
    this.ctx.resume().catch(() => {});
  };

  constructor(ctx: EngineContext, options: AudioEngineOptions = {}) {
    this.ctx = ctx;
    this.sampleBase = options.sampleBase ?? defaultSampleBase();
    this.master = ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    this.master.connect(ctx.destination);
    this.random = options.random ?? Math.random;
    this.noise = this.createNoise();

    // WebKitGTK's GStreamer audio source marks silent blocks as gaps; the
    // sink then stops writing ahead, and the attack of every click that
    // follows a silence is cut by 20-35 ms. A constant offset far below the
    // last bit of 16-bit output is inaudible yet keeps the stream
    // continuous. It goes straight to the destination, so mute and pause do
    // not touch it, and it plays from here until `dispose`.
    this.floor = ctx.createConstantSource();
    this.floor.offset.value = FLOOR_OFFSET;
    this.floor.connect(ctx.destination);
    this.floor.start();

    // An offline context is suspended only by whoever drives its rendering;
    // resuming it here would run it past their suspend points.
    if (!isOffline(ctx)) ctx.addEventListener('statechange', this.onStateChange);
    if (options.startTimer ?? true) this.timer = setInterval(() => this.tick(), TICK_MS);
    this.samplesLoaded = this.loadSamples();
  }

  now(): number {
    return this.ctx.currentTime;
  }

  async resume(): Promise<void> {
    if (this.ctx.state === 'running') return;
    try {
      await this.ctx.resume();
    } catch {
      // The next press or state change tries again.
    }
  }

  register(schedule: BeatSchedule, tone: ToneRecord): void {
    this.metronomes.set(schedule, tone);
  }

  setTone(schedule: BeatSchedule, tone: ToneRecord): void {
    if (this.metronomes.has(schedule)) this.metronomes.set(schedule, tone);
  }

  unregister(schedule: BeatSchedule): void {
    this.metronomes.delete(schedule);
  }

  setMuted(on: boolean): void {
    this.muted = on;
    this.applyGain();
  }

  setPaused(on: boolean): void {
    this.paused = on;
    this.applyGain();
  }

  setAccent(mode: AccentMode): void {
    this.accent = mode;
  }

  // A fade towards the target, never a jump; exponential approaches cannot
  // reach 0, so the quiet target is a level far below hearing.
  applyGain(): void {
    const target = this.muted || this.paused ? QUIET : MASTER_LEVEL;
    this.master.gain.setTargetAtTime(target, this.ctx.currentTime, GAIN_TIME_CONSTANT);
  }

  async loadSamples(): Promise<void> {
    const buffers = await loadSampleBuffers(this.ctx, this.sampleBase);
    // All recordings become playable at the same moment.
    if (!this.disposed) this.buffers = buffers;
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
    this.metronomes.clear();
    this.ctx.removeEventListener('statechange', this.onStateChange);
    this.floor.stop();
    if (!isOffline(this.ctx)) this.ctx.close().catch(() => {});
  }

  // Hands every beat due before the horizon to the voices, each at its own
  // time on the audio clock.
  tick(): void {
    if (this.paused) return;
    const horizon = this.ctx.currentTime + LOOK_AHEAD;
    for (const [schedule, tone] of this.metronomes) {
      const decay = ringDecay(schedule.beat_duration);
      const beats = schedule.beats_until(horizon);
      for (let i = 0; i + 1 < beats.length; i += 2) {
        const time = beats[i]!;
        if (Number.isFinite(time)) this.click(time, beats[i + 1]! > 0.5, tone, decay);
      }
    }
  }

  click(time: number, accented: boolean, tone: ToneRecord, decay: number): void {
    // A beat whose time has passed (a timer held up while the page starts,
    // the first beat of a ball started at once) sounds now, and whole: left
    // at its own time, its envelope would already be part-way through and
    // the click would start loud, its attack cut.
    const start = Math.max(time, this.ctx.currentTime);
    for (const note of expandClick(accented, tone, this.accent)) {
      this.playVoice(start, note.loud, tone.material, note.frequency, decay, note.level);
    }
  }

  playVoice(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    decay: number,
    level: number,
  ): void {
    const m = clampMaterial(material);
    const buffer = this.buffers[m] ?? null;
    switch (chooseVoice(m, buffer !== null)) {
      case 'sample':
        this.playSample(buffer!, time, loud, m, frequency, decay, level);
        break;
      case 'glass':
        this.playGlass(time, loud, frequency, decay, level);
        break;
      case 'synth':
        this.playSynth(time, loud, m, frequency, level);
        break;
    }
  }

  playSample(
    buffer: AudioBuffer,
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    decay: number,
    level: number,
  ): void {
    voices.playSample(this, buffer, time, loud, material, frequency, decay, level);
  }

  playGlass(time: number, loud: boolean, frequency: number, decay: number, level: number): void {
    voices.playGlass(this, time, loud, frequency, decay, level);
  }

  playSynth(time: number, loud: boolean, material: number, frequency: number, level: number): void {
    voices.playSynth(this, time, loud, material, frequency, level);
  }

  ring(time: number, frequency: number, peak: number, decay: number, attack: number): void {
    voices.ring(this, time, frequency, peak, decay, attack);
  }

  strike(time: number, loud: boolean, level: number, cutoff: number): void {
    voices.strike(this, time, loud, level, cutoff);
  }

  createNoise(): AudioBuffer {
    return createNoise(this.ctx, this.random);
  }
}

function isOffline(ctx: EngineContext): ctx is OfflineAudioContext {
  return typeof OfflineAudioContext !== 'undefined' && ctx instanceof OfflineAudioContext;
}
