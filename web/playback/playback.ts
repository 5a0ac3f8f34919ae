// Playback: what sounds. It starts and stops the balls, makes every edit of
// a sounding ball sound (hearing of it from the scene model), pauses and
// resumes the stage clock, and lets a ball join the lead's grid. It owns
// each ball's core motion and schedule and registers the schedule with the
// audio engine; the beat times are the core's.
//
// One rule for a new tempo, whoever asks (a key, the Scene tab, tap tempo,
// practice switched off): it takes effect at once. The next beat comes on
// the grid of the new tempo laid from the last beat given to the voices, at
// most one new beat after the change (grid points already past are
// skipped); beats already given stay, and the swing follows without a jump.
import { VOICINGS } from '../audio/clamps';
import type { BeatSchedule, ToneRecord } from '../audio/types';
import { WasmMotion, WasmSchedule } from '../core';
import { owned, type Ball, type BallMusic } from '../scene/ball';
import { Emitter } from '../scene/emitter';
import { nextBeatIndex } from '../scene/lead';
import type { SceneModel, TempoTiming } from '../scene/model';
import { frequencyFromLength, toneFrequency } from '../stage/scales';

export const START_DELAY = 0.06;

// What playback needs of the audio engine.
export interface PlaybackAudio {
  now(): number;
  register(schedule: BeatSchedule, tone: ToneRecord): void;
  unregister(schedule: BeatSchedule): void;
  // A sounding ball's new tone, instrument or chord, from its next beat.
  setTone(schedule: BeatSchedule, tone: ToneRecord): void;
  // On resuming, `pausedFor` is how far the schedules were shifted.
  setPaused(on: boolean, pausedFor?: number): void;
  resume(): Promise<void>;
  // Hands the voices every beat due within the look-ahead, now.
  tick(): void;
  // Lets go of a schedule's beats handed out at or after `from` that have
  // not begun to sound.
  takeBack(schedule: BeatSchedule, from: number): void;
}

// A beat closer than this to the audio clock may already be in the sound
// the context has rendered: it is never taken back.
const TAKE_BACK_MARGIN = 0.01;

export interface PlaybackEvents {
  // A ball's new schedule exists and no beat of it is handed out yet, so
  // practice can still set its tempo from beat 0.
  started: { ball: Ball };
  stopped: { ball: Ball };
  // `pausedFor`: on resuming, how long the stage stood still. `hidden`: by
  // the page being hidden or shown, not by the user (not to be stored).
  paused: { paused: boolean; pausedFor: number; hidden: boolean };
  // Whether a ball swings on a running stage: the desktop should not go
  // idle meanwhile.
  swinging: { swinging: boolean };
  // The sound device was asked to open: something may sound soon.
  woke: Record<string, never>;
}

export interface PlaybackSettings {
  /** Beats per bar of new schedules. */
  measure(): number;
}

export class Playback {
  readonly events = new Emitter<PlaybackEvents>();
  #paused = false;
  #pauseTime = 0;
  #pausedByHiding = false;
  #swinging = false;

  constructor(
    readonly audio: PlaybackAudio,
    readonly scene: SceneModel,
    private readonly settings: PlaybackSettings,
  ) {
    scene.events.on('edited', ({ ball, before, timing }) => this.#edited(ball, before, timing));
    scene.events.on('removed', ({ ball }) => this.#release(ball));
  }

  get paused(): boolean {
    return this.#paused;
  }
  get pausedByHiding(): boolean {
    return this.#pausedByHiding;
  }
  get swinging(): boolean {
    return this.#swinging;
  }

  /** The stage clock: the audio clock, standing still while paused. */
  stageTime(): number {
    return this.#paused ? this.#pauseTime : this.audio.now();
  }

  toneRecord(ball: Ball): ToneRecord {
    const m = ball.music;
    const l = this.scene.layout;
    const fundamental =
      m.note !== null
        ? toneFrequency(m.note)
        : frequencyFromLength(m.thread, l.minLength, l.maxLength);
    return { material: m.material, fundamental, intervals: VOICINGS[m.voicing] ?? VOICINGS[0]! };
  }

  /**
   * Starts a ball: beat 0 START_DELAY from now (plus its entry), or at `at`
   * when given (a time on the stage clock, at least that far ahead), so
   * that a ball can join another's grid.
   */
  start(ball: Ball, at?: number | null): void {
    const b = owned(ball);
    this.#release(b);
    this.scene.setPlaying(b, true);
    const bpm = b.music.bpm;
    const t0 = (at ?? this.stageTime() + START_DELAY) + b.music.offsetBeats * (60 / bpm);
    const schedule = new WasmSchedule(bpm, t0, this.settings.measure());
    b.play.motion = new WasmMotion(bpm, t0, b.music.homeAngle);
    b.play.schedule = schedule;
    b.play.start = t0;
    this.audio.register(schedule, this.toneRecord(b));
    this.events.emit('started', { ball });
    // Beat 0 is 60 ms away: handed to the voices now, it cannot be made
    // late by whatever else the page's thread does next.
    this.audio.tick();
    b.play.sounding = true;
    this.#noteSwinging();
  }

  /**
   * Starts every ball of a list together, on one beat 0: START_DELAY from
   * now, or at `at` (a count-in's end).
   */
  startAll(balls: readonly Ball[], at?: number | null): void {
    const t0 = at ?? this.stageTime() + START_DELAY;
    for (const ball of balls) this.start(ball, t0);
  }

  stop(ball: Ball): void {
    if (!ball.play.sounding && !ball.play.schedule) return;
    this.#release(ball);
    this.scene.setPlaying(ball, false);
    this.events.emit('stopped', { ball });
  }

  // The engine lets go of a schedule before it is released.
  #release(ball: Ball): void {
    const p = owned(ball).play;
    if (p.schedule) {
      this.audio.unregister(p.schedule);
      p.schedule.free();
      p.schedule = null;
    }
    if (p.motion) {
      p.motion.free();
      p.motion = null;
    }
    if (p.sounding) {
      p.sounding = false;
      this.#noteSwinging();
    }
  }

  /**
   * The first beat of the lead ball that a ball started now can still meet
   * (START_DELAY ahead), or null when no ball sounds.
   */
  nextLeadBeat(): number | null {
    const lead = this.scene.lead();
    const schedule = lead?.play.schedule;
    if (!schedule || this.#paused) return null;
    const earliest = this.stageTime() + START_DELAY;
    const time = schedule.beat_time(nextBeatIndex(schedule.phase_at(earliest)));
    return Number.isFinite(time) && time >= earliest - 1e-9 ? time : null;
  }

  /** The tempo a sounding ball plays at time t, from its beat clock; null when silent. */
  tempoAt(ball: Ball, t: number): number | null {
    const s = ball.play.schedule;
    if (!s) return null;
    const k = Math.max(0, Math.floor(s.phase_at(t)));
    const d = s.beat_time(k + 1) - s.beat_time(k);
    return d > 0 && Number.isFinite(d) ? 60 / d : null;
  }

  // A sounding ball is never restarted by an edit: it keeps its phase and
  // swing; a new tempo comes by the tempo rule (or at the time practice
  // gave), a new entry from its next beat, a new tone, instrument or chord
  // sounds from its next beat.
  #edited(ball: Ball, before: Readonly<BallMusic>, timing: TempoTiming): void {
    const { schedule, motion } = ball.play;
    // A ball just started (practice setting its first tempo) has its
    // schedule before it is marked sounding.
    if (!schedule || !motion) return;
    const m = ball.music;
    const now = this.stageTime();
    let retempoed = false;
    switch (timing.kind) {
      case 'now':
        if (m.bpm !== before.bpm || timing.replace === true) {
          // The grid is laid from the last beat struck: one the tempo before
          // scheduled a moment ago (keys pressed in a quick run) goes back.
          const from = now + TAKE_BACK_MARGIN;
          this.audio.takeBack(schedule, from);
          schedule.take_back(from);
          schedule.retempo(now, m.bpm);
          retempoed = true;
        }
        break;
      case 'at':
        schedule.change_at(timing.time, m.bpm);
        break;
      case 'ramp':
        schedule.change_at(timing.time, m.bpm, timing.slope, timing.end);
        break;
      case 'shown':
        break;
    }
    if (m.offsetBeats !== before.offsetBeats) {
      schedule.retime(now, (m.offsetBeats - before.offsetBeats) * schedule.beat_duration);
    }
    motion.follow(schedule, m.homeAngle, now);
    this.audio.setTone(schedule, this.toneRecord(ball));
    // The next beat of a new tempo may already be within the look-ahead.
    if (retempoed) this.audio.tick();
  }

  /** Beats per bar changed: every sounding ball counts its bars anew from its next beat. */
  setMeasure(measure: number): void {
    for (const ball of this.scene.balls) ball.play.schedule?.set_measure(measure);
  }

  // ---- Pause

  // The sound device sleeps at rest; whatever may make a ball sound next
  // opens it first, so that the first beat finds it running.
  wake(): void {
    this.audio.resume().catch(() => {});
    this.events.emit('woke', {});
  }

  /** The user's pause. */
  pause(): void {
    if (this.#paused) return;
    this.#freeze(false);
  }

  /**
   * Resumes the stage where it stood. `pausedFor`, when given, is how long
   * it stood still, from the pause: a count-in decides it, so that the
   * lead's next beat lands on the count's grid, not wherever a timer
   * happened to call.
   */
  resume(pausedFor?: number): void {
    if (!this.#paused) return;
    this.#pausedByHiding = false;
    this.#thaw(false, pausedFor);
  }

  /** The time on the audio clock at which the stage was paused (while it is). */
  get pausedAt(): number | null {
    return this.#paused ? this.#pauseTime : null;
  }

  // Hiding the page pauses the stage; showing it again resumes it, unless
  // the user had paused it. Before the stage is ready there is nothing to
  // pause, and a stored pause is applied at boot.
  setPageHidden(hidden: boolean): void {
    if (!this.scene.ready) return;
    if (hidden) {
      if (!this.#paused) {
        this.#pausedByHiding = true;
        this.#freeze(true);
      }
      return;
    }
    this.wake();
    if (this.#pausedByHiding) {
      this.#pausedByHiding = false;
      this.#thaw(true);
    }
  }

  #freeze(hidden: boolean): void {
    this.#pauseTime = this.audio.now();
    this.#paused = true;
    this.scene.setReposition(true);
    this.audio.setPaused(true);
    this.#noteSwinging();
    this.events.emit('paused', { paused: true, pausedFor: 0, hidden });
  }

  #thaw(hidden: boolean, pausedFor?: number): void {
    const d = pausedFor ?? this.audio.now() - this.#pauseTime;
    for (const ball of this.scene.balls) {
      const p = owned(ball).play;
      p.start += d;
      p.motion?.shift(d);
      p.schedule?.shift(d);
    }
    this.#paused = false;
    this.scene.setReposition(false);
    this.audio.setPaused(false, d);
    this.#noteSwinging();
    this.events.emit('paused', { paused: false, pausedFor: d, hidden });
  }

  // A ball swings on a running stage: the one state in which the page asks
  // the desktop to stay awake.
  #noteSwinging(): void {
    const swinging = !this.#paused && this.scene.balls.some((b) => b.play.sounding);
    if (swinging === this.#swinging) return;
    this.#swinging = swinging;
    this.events.emit('swinging', { swinging });
  }
}
