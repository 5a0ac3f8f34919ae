// The audio engine: one audio context whose clock is the clock of the whole
// stage, and the parts that sound on it, put together here and spoken to
// through one object: the scheduler (what sounds and when its beats are
// handed out), the voice router (which voice plays each note), the mixer
// (master gain, fades, limiter) and the device (sleep at rest and wake).
// The decoded recordings are the zone bank's.
import { MATERIAL_COUNT } from './clamps';
import { Device, isOffline, type EngineContext } from './device';
import { Mixer, type MixerBus } from './mixer';
import { defaultSampleBase } from './recordings/sample-loader';
import { ZoneBank, type DecodedZone } from './recordings/zone-bank';
import { Scheduler } from './scheduler';
import type { AccentMode, BeatSchedule, ToneRecord } from './types';
import { VoiceRouter } from './voice-routing';

export type { EngineContext } from './device';
export { FLOOR_OFFSET, GAIN_TIME_CONSTANT, MASTER_LEVEL } from './mixer';
export { LOOK_AHEAD, TICK_MS } from './scheduler';

export interface AudioEngineOptions {
  // Run `tick` from a 25 ms interval timer (default). Off lets the owner of
  // an offline context drive the ticks itself.
  startTimer?: boolean;
  // What the page-relative sample paths are resolved against; by default the
  // document's own location.
  sampleBase?: string | URL;
  // Source of the strike noise; fixed to reproduce a render exactly.
  random?: () => number;
  // Suspend the context while nothing sounds (default for a live context;
  // an offline one is never suspended by the engine).
  restSleep?: boolean;
  // Practice's silent bars: a beat of a schedule at such a time is passed
  // over unplayed. Asked only as beats are handed out, so it may call into
  // something made after the engine.
  silentAt?: (time: number, schedule: BeatSchedule) => boolean;
  // Every beat handed out, silent ones too: listening counts against them.
  counted?: (schedule: BeatSchedule, time: number, sounding: boolean) => void;
  // Where the context's time 0 stands on the scene's clock: an export's
  // piece starts later, and is ridden on the same grid as the whole.
  clockOrigin?: number;
  // For an offline render: the time by which every voice, and the mixer's
  // floor, has stopped. It must come before the render's end (WebKit keeps
  // a render alive for good while a source in it still plays at its end).
  stopBy?: number;
}

export class AudioEngine {
  readonly ctx: EngineContext;
  // The decoded recordings, zone by zone.
  readonly zones: ZoneBank;
  readonly mixer: Mixer;
  readonly router: VoiceRouter;
  readonly scheduler: Scheduler<MixerBus>;
  readonly device: Device;
  private disposed = false;

  constructor(ctx: EngineContext, options: AudioEngineOptions = {}) {
    this.ctx = ctx;
    this.zones = new ZoneBank(ctx, options.sampleBase ?? defaultSampleBase());
    this.mixer = new Mixer(ctx, options.clockOrigin ?? 0, options.stopBy);
    this.router = new VoiceRouter(
      ctx,
      this.mixer.master,
      this.zones,
      options.random ?? Math.random,
      (out, crests) => this.mixer.expect(out, crests),
      options.stopBy,
    );
    const scheduler = new Scheduler<MixerBus>(
      {
        now: () => ctx.currentTime,
        bus: (schedule) => this.mixer.bus(schedule),
        click: (time, accented, tone, decay, out) => {
          this.mixer.holdRide();
          this.router.click(time, accented, tone, decay, out.node);
        },
        handedOut: () => this.mixer.flushRide(),
      },
      {
        startTimer: options.startTimer ?? true,
        silentAt: options.silentAt,
        counted: options.counted,
      },
    );
    this.scheduler = scheduler;
    this.device = new Device(
      ctx,
      () => ({
        silent: scheduler.silent,
        paused: scheduler.paused,
        ringsUntil: scheduler.ringsUntil,
      }),
      options.restSleep ?? true,
    );
  }

  get master(): GainNode {
    return this.mixer.master;
  }

  get noise(): AudioBuffer {
    return this.router.noise;
  }

  get metronomes(): ReadonlyMap<BeatSchedule, ToneRecord> {
    return this.scheduler.schedules;
  }

  get timer(): ReturnType<typeof setInterval> | null {
    return this.scheduler.timer;
  }

  get muted(): boolean {
    return this.mixer.muted;
  }

  get paused(): boolean {
    return this.scheduler.paused;
  }

  get accent(): AccentMode {
    return this.router.accent;
  }

  /** Whether the engine has put the context to sleep because nothing sounds. */
  get sleeping(): boolean {
    return this.device.sleeping;
  }

  now(): number {
    return this.ctx.currentTime;
  }

  resume(): Promise<void> {
    return this.device.resume();
  }

  register(schedule: BeatSchedule, tone: ToneRecord): void {
    this.scheduler.register(schedule, tone);
    this.device.soundWanted();
  }

  setTone(schedule: BeatSchedule, tone: ToneRecord): void {
    this.scheduler.setTone(schedule, tone);
  }

  /** See Scheduler.takeBack. */
  takeBack(schedule: BeatSchedule, from: number): number {
    return this.scheduler.takeBack(schedule, from);
  }

  unregister(schedule: BeatSchedule): void {
    this.scheduler.unregister(schedule);
    this.device.restChanged();
  }

  setMuted(on: boolean): void {
    this.mixer.setMuted(on);
  }

  // The gain fades first, then the scheduler takes back (or plays again)
  // the beats a pause holds. The dock's Pause is not a press on the stage,
  // so resuming also wakes a context that stopped running meanwhile.
  setPaused(on: boolean, pausedFor = 0): void {
    this.mixer.setPaused(on);
    this.scheduler.setPaused(on, pausedFor);
    if (on) this.device.restChanged();
    else if (!isOffline(this.ctx)) void this.device.resume();
  }

  setAccent(mode: AccentMode): void {
    this.router.setAccent(mode);
  }

  applyGain(): void {
    this.mixer.applyGain();
  }

  /**
   * Fetches and decodes the recordings of a material, every zone, once;
   * settles when they have been tried. A material's recordings are held
   * only once its instrument is on the stage or chosen for new balls: all
   * of them decoded are megabytes that a stage of one instrument never
   * plays. For good if they fail, the material sounds through its
   * synthesised row.
   */
  prepare(material: number): Promise<void> {
    return this.zones.prepare(material);
  }

  /** Settles when every recording asked for so far has been tried. */
  recordingsTried(): Promise<void> {
    return this.zones.allTried();
  }

  /** Settles once the sound runs steadily, or after `maxMs` (see Device). */
  whenSteady(maxMs: number): Promise<void> {
    return this.device.whenSteady(maxMs);
  }

  /** Every recording; settles when all have been tried. */
  async loadSamples(): Promise<void> {
    await Promise.all(
      Array.from({ length: MATERIAL_COUNT }, (_, material) => this.prepare(material)),
    );
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.scheduler.dispose();
    this.router.dispose();
    this.mixer.dispose();
    this.zones.close();
    this.device.dispose();
  }

  tick(): void {
    this.scheduler.tick();
  }

  click(
    time: number,
    accented: boolean,
    tone: ToneRecord,
    decay: number,
    out: AudioNode = this.master,
  ): void {
    this.router.click(time, accented, tone, decay, out);
  }

  playVoice(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.router.playVoice(time, loud, material, frequency, decay, level, out);
  }

  playSample(
    zone: DecodedZone,
    time: number,
    loud: boolean,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.router.playSample(zone, time, loud, frequency, decay, level, out);
  }

  playGlass(
    time: number,
    loud: boolean,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.router.playGlass(time, loud, frequency, decay, level, out);
  }

  playSynth(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    this.router.playSynth(time, loud, material, frequency, level, out);
  }

  ring(time: number, frequency: number, peak: number, decay: number, attack: number): void {
    this.router.ring(time, frequency, peak, decay, attack);
  }

  strike(time: number, loud: boolean, level: number, cutoff: number): void {
    this.router.strike(time, loud, level, cutoff);
  }

  createNoise(): AudioBuffer {
    return this.router.createNoise();
  }
}
