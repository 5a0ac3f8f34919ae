// The audio engine: one audio context whose clock is the clock of the whole
// stage, a registry of sounding beat schedules, and a look-ahead scheduler
// that turns their beats into notes of the instrument voices.
import { MATERIAL_COUNT, clampMaterial } from './clamps';
import { expandClick, ringDecay } from './click';
import { createLimiter } from './limiter';
import { createNoise } from './noise';
import { ringLength, sleepAt } from './rest-sleep';
import { chooseVoice } from './routing';
import { SteadyWatch } from './steady-clock';
import { defaultSampleBase } from './recordings/sample-loader';
import type { AccentMode, BeatSchedule, ToneRecord } from './types';
import { QUIET } from './voice-plans';
import * as voices from './voices';
import { DECODE_WAIT, ZoneBank, within, type DecodedZone } from './recordings/zone-bank';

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

// A beat handed to the voices that has not begun to sound yet. Its notes
// play through a bus of their own, so that a pause can take it back.
interface PendingBeat {
  time: number;
  accented: boolean;
  decay: number;
  bus: GainNode;
}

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
}

export class AudioEngine {
  readonly ctx: EngineContext;
  readonly master: GainNode;
  readonly noise: AudioBuffer;
  readonly metronomes = new Map<BeatSchedule, ToneRecord>();
  timer: ReturnType<typeof setInterval> | null = null;
  // The decoded recordings, zone by zone.
  readonly zones: ZoneBank;
  muted = false;
  paused = false;
  accent: AccentMode = 'soft';
  // Practice's silent bars: a beat at such a time is passed over unplayed.
  silentAt: ((time: number) => boolean) | null = null;

  private readonly floor: ConstantSourceNode;
  // Per schedule: the beats handed out and not yet begun, and those taken
  // back by a pause, to be played again after it.
  private readonly pending = new Map<BeatSchedule, PendingBeat[]>();
  private readonly heldBack = new Map<BeatSchedule, PendingBeat[]>();
  private failureReported = false;
  private readonly useTimer: boolean;
  private readonly random: () => number;
  private disposed = false;
  // At rest: the context suspended by the engine itself, which the
  // auto-resume must leave alone until something is to sound.
  private asleep = false;
  private readonly restSleep: boolean;
  private silentSince: number | null = null;
  private ringsUntil = 0;
  private sleepTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly onStateChange = (): void => {
    const state = this.ctx.state as string;
    // Asleep, it stays asleep: running again by itself, it would open the
    // stream for nothing.
    if (this.asleep) {
      if (state === 'running') this.suspendContext();
      return;
    }
    if (this.paused || state === 'running' || state === 'closed') return;
    this.ctx.resume().catch(() => {});
  };

  constructor(ctx: EngineContext, options: AudioEngineOptions = {}) {
    this.ctx = ctx;
    this.zones = new ZoneBank(ctx, options.sampleBase ?? defaultSampleBase());
    this.master = ctx.createGain();
    this.master.gain.value = MASTER_LEVEL;
    // Balls striking together add up; the limiter keeps their sum below
    // full scale and leaves a ball alone as it is.
    const limiter = createLimiter(ctx);
    this.master.connect(limiter.input);
    limiter.output.connect(ctx.destination);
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
    this.useTimer = options.startTimer ?? true;
    this.restSleep = (options.restSleep ?? true) && !isOffline(ctx);
    this.planSleep();
  }

  /** Whether the engine has put the context to sleep because nothing sounds. */
  get sleeping(): boolean {
    return this.asleep;
  }

  now(): number {
    return this.ctx.currentTime;
  }

  // Also the wake-up from rest: called before anything may sound (a press
  // on the stage, a key, opening a set, an edit), so the device is open by
  // the time the first beat is due. A wake that starts nothing sleeps again
  // a rest later.
  async resume(): Promise<void> {
    this.asleep = false;
    this.silentSince = null;
    this.planSleep();
    if (this.ctx.state === 'running') return;
    try {
      await this.ctx.resume();
    } catch {
      // The next press or state change tries again.
    }
    // Gone to sleep while the wake was under way (it had not started
    // running when its rest ran out): sleep it is.
    if (this.asleep && (this.ctx.state as string) === 'running') this.suspendContext();
  }

  // A ball that starts while the context sleeps wakes it. Its beats are on
  // the audio clock, which stands still while suspended and runs on from
  // there, so beat 0 still sounds its full delay after the wake.
  register(schedule: BeatSchedule, tone: ToneRecord): void {
    this.metronomes.set(schedule, tone);
    this.updateTimer();
    if (this.asleep) void this.resume();
    else this.planSleep();
  }

  setTone(schedule: BeatSchedule, tone: ToneRecord): void {
    if (this.metronomes.has(schedule)) this.metronomes.set(schedule, tone);
  }

  // Beats it already handed out still sound (a restart hands out at most
  // 0.1 s of them); only a pause takes beats back.
  unregister(schedule: BeatSchedule): void {
    this.metronomes.delete(schedule);
    this.pending.delete(schedule);
    this.heldBack.delete(schedule);
    this.updateTimer();
    this.planSleep();
  }

  // The timer runs only while there is something to schedule: a stage at
  // rest, or paused, wakes the page's thread for nothing.
  // Sets the sleep for when the stage has been silent for a rest and the
  // last note has rung out; anything that may sound clears it.
  private planSleep(): void {
    if (!this.restSleep || this.disposed) return;
    const silent = this.paused || this.metronomes.size === 0;
    if (!silent) this.silentSince = null;
    else this.silentSince ??= this.ctx.currentTime;
    if (this.sleepTimer !== null) clearTimeout(this.sleepTimer);
    this.sleepTimer = null;
    if (this.asleep) return;
    const at = sleepAt({
      silent,
      silentSince: this.silentSince ?? 0,
      ringsUntil: this.ringsUntil,
    });
    if (at === null) return;
    const waitMs = Math.max(0, (at - this.ctx.currentTime) * 1000);
    this.sleepTimer = setTimeout(() => this.sleepIfDue(at), waitMs + 50);
  }

  private sleepIfDue(at: number): void {
    this.sleepTimer = null;
    const running = this.ctx.state === 'running';
    if (running && this.ctx.currentTime < at) {
      // The audio clock fell behind the page's timer: look again later.
      this.planSleep();
      return;
    }
    this.asleep = true;
    if (running) this.suspendContext();
  }

  private suspendContext(): void {
    (this.ctx as AudioContext).suspend().catch(() => {});
  }

  private updateTimer(): void {
    const needed = this.useTimer && !this.disposed && !this.paused && this.metronomes.size > 0;
    if (needed && this.timer === null) {
      this.timer = setInterval(() => this.tick(), TICK_MS);
    } else if (!needed && this.timer !== null) {
      clearInterval(this.timer);
      this.timer = null;
    }
  }

  setMuted(on: boolean): void {
    this.muted = on;
    this.applyGain();
  }

  // Pausing takes back every beat handed out that has not begun to sound:
  // under the fading gain it would be lost, though the stage stopped before
  // that swing end. Resuming plays each of them once, `pausedFor` later (the
  // shift the stage gave the schedules), before the schedules go on. The
  // dock's Pause is not a press on the stage, so resuming also wakes a
  // context that stopped running meanwhile.
  setPaused(on: boolean, pausedFor = 0): void {
    const changed = on !== this.paused;
    this.paused = on;
    this.applyGain();
    this.updateTimer();
    if (on) {
      if (changed) this.takeBackPending();
      this.planSleep();
      return;
    }
    if (changed) this.replayHeldBack(pausedFor);
    if (!isOffline(this.ctx)) void this.resume();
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

  /**
   * Settles once the sound runs steadily (see steady-clock.ts), or after
   * `maxMs`. A context that is not running settles it at once: nothing
   * sounds before it is resumed, and beats wait with its clock.
   */
  whenSteady(maxMs: number): Promise<void> {
    if (isOffline(this.ctx)) return Promise.resolve();
    return new Promise((resolve) => {
      const watch = new SteadyWatch();
      const since = performance.now();
      const look = (): void => {
        const now = performance.now();
        const running = this.ctx.state === 'running' && !this.disposed;
        if (!running || watch.note(this.ctx.currentTime, now) || now - since >= maxMs) {
          clearInterval(timer);
          resolve();
        }
      };
      const timer = setInterval(look, TICK_MS);
      look();
    });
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
    this.metronomes.clear();
    this.updateTimer();
    if (this.sleepTimer !== null) clearTimeout(this.sleepTimer);
    this.ctx.removeEventListener('statechange', this.onStateChange);
    this.floor.stop();
    this.zones.close();
    if (!isOffline(this.ctx)) this.ctx.close().catch(() => {});
  }

  // Hands every beat due before the horizon to the voices, each at its own
  // time on the audio clock. Of the beats already past (the page's thread
  // stalled longer than a beat), only the latest sounds, now: the others
  // would pile up into one loud burst. A schedule or voice that fails is
  // reported once and costs only its own beats.
  tick(): void {
    if (this.paused) return;
    const now = this.ctx.currentTime;
    const horizon = now + LOOK_AHEAD;
    for (const [schedule, tone] of this.metronomes) {
      try {
        this.dropBegun(schedule, now);
        const decay = ringDecay(schedule.beat_duration);
        const beats = schedule.beats_until(horizon);
        let first = 0;
        while (first + 3 < beats.length && beats[first + 2]! < now) first += 2;
        for (let i = first; i + 1 < beats.length; i += 2) {
          const time = beats[i]!;
          if (!Number.isFinite(time) || this.silentAt?.(time)) continue;
          this.handOn(schedule, time, beats[i + 1]! > 0.5, tone, decay);
        }
      } catch (error) {
        this.reportFailure(error);
      }
    }
  }

  private handOn(
    schedule: BeatSchedule,
    time: number,
    accented: boolean,
    tone: ToneRecord,
    decay: number,
  ): void {
    const bus = this.ctx.createGain();
    bus.connect(this.master);
    let list = this.pending.get(schedule);
    if (!list) this.pending.set(schedule, (list = []));
    list.push({ time, accented, decay, bus });
    this.click(time, accented, tone, decay, bus);
    this.ringsUntil = Math.max(this.ringsUntil, time + ringLength(tone.material, decay));
  }

  // Beats that have begun sound on; they need no keeping.
  private dropBegun(schedule: BeatSchedule, now: number): void {
    const list = this.pending.get(schedule);
    if (!list) return;
    let begun = 0;
    while (begun < list.length && list[begun]!.time < now) begun++;
    if (begun > 0) list.splice(0, begun);
  }

  private takeBackPending(): void {
    const now = this.ctx.currentTime;
    for (const [schedule, list] of this.pending) {
      const waiting = list.filter((beat) => beat.time >= now);
      for (const beat of waiting) beat.bus.disconnect();
      if (waiting.length > 0) this.heldBack.set(schedule, waiting);
    }
    this.pending.clear();
  }

  private replayHeldBack(pausedFor: number): void {
    const held = [...this.heldBack];
    this.heldBack.clear();
    for (const [schedule, list] of held) {
      const tone = this.metronomes.get(schedule);
      if (!tone) continue;
      try {
        for (const beat of list) {
          this.handOn(schedule, beat.time + pausedFor, beat.accented, tone, beat.decay);
        }
      } catch (error) {
        this.reportFailure(error);
      }
    }
  }

  private reportFailure(error: unknown): void {
    if (this.failureReported) return;
    this.failureReported = true;
    console.error('a beat could not be played', error);
  }

  click(
    time: number,
    accented: boolean,
    tone: ToneRecord,
    decay: number,
    out: AudioNode = this.master,
  ): void {
    // A beat whose time has passed (a timer held up while the page starts,
    // the first beat of a ball started at once) sounds now, and whole: left
    // at its own time, its envelope would already be part-way through and
    // the click would start loud, its attack cut.
    const start = Math.max(time, this.ctx.currentTime);
    for (const note of expandClick(accented, tone, this.accent)) {
      this.playVoice(start, note.loud, tone.material, note.frequency, decay, note.level, out);
    }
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
    this.route(time, loud, clampMaterial(material), frequency, decay, level, out, true);
  }

  // A note whose recording is still being decoded waits for it, at most
  // DECODE_WAIT past its time, and then sounds at once: the recording if it
  // came, else the synthesised row.
  private route(
    time: number,
    loud: boolean,
    m: number,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode,
    mayWait: boolean,
  ): void {
    const pick = this.zones.pick(m, frequency);
    if (pick.kind === 'decoding' && mayWait) {
      const wait = (time + DECODE_WAIT - this.ctx.currentTime) * 1000;
      void within(pick.tried, wait).then(() => {
        if (this.disposed) return;
        const start = Math.max(time, this.ctx.currentTime);
        this.route(start, loud, m, frequency, decay, level, out, false);
      });
      return;
    }
    switch (chooseVoice(m, pick.kind === 'sample')) {
      case 'sample':
        if (pick.kind === 'sample')
          this.playSample(pick.zone, time, loud, frequency, decay, level, out);
        break;
      case 'glass':
        this.playGlass(time, loud, frequency, decay, level, out);
        break;
      case 'synth':
        this.playSynth(time, loud, m, frequency, level, out);
        break;
    }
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
    voices.playSample(this.output(out), zone, time, loud, frequency, decay, level);
  }

  playGlass(
    time: number,
    loud: boolean,
    frequency: number,
    decay: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    voices.playGlass(this.output(out), time, loud, frequency, decay, level);
  }

  playSynth(
    time: number,
    loud: boolean,
    material: number,
    frequency: number,
    level: number,
    out: AudioNode = this.master,
  ): void {
    voices.playSynth(this.output(out), time, loud, material, frequency, level);
  }

  // The voices end in `out`: the master gain, or a beat's own bus.
  private output(out: AudioNode): voices.VoiceOutput {
    return out === this.master ? this : { ctx: this.ctx, master: out, noise: this.noise };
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
