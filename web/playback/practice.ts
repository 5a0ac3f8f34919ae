// Practice on the running stage: the tempo trainer tells every sounding
// ball where its tempo changes (through the scene model, which playback
// follows), the audio engine asks which beats fall in a silent bar, and the
// timer pauses the stage after so many minutes of sound. The rules are
// practice-plan.ts's; the beat times are the core's.
//
// Bars are the lead ball's own bars, whose first beat is the accented one:
// practice switched on starts at the lead's next bar line, or at its first
// beat when it starts with practice on. The tempos the balls had before
// practice are kept, stored in place of the trained ones, and come back
// when the trainer or practice is switched off.
import {
  loadSilence,
  loadTimerMinutes,
  loadTrainer,
  saveSilence,
  saveTimerMinutes,
  saveTrainer,
} from '../storage';
import type { Ball } from '../scene/ball';
import { Emitter } from '../scene/emitter';
import { nextBeatIndex } from '../scene/lead';
import type { SceneModel, TempoTiming } from '../scene/model';
import {
  barIndex,
  clampTimerMinutes,
  isSilentBar,
  sanitizeSilence,
  sanitizeTrainer,
  smoothSlope,
  stepCount,
  tempoAtLevel,
  timerRemaining,
  togglePractice,
  type PracticeSwitches,
  type SilenceSettings,
  type TrainerSettings,
} from '../stage/practice-plan';
import type { Playback } from './playback';

// A step is given to the beat clocks this long before its bar line: well
// ahead of the engine's 0.1 s look-ahead, late enough that an edit made
// meanwhile is rarely overtaken. Closer than MIN_AHEAD the bar line may
// already be handed out, so the step moves to the next bar.
const APPLY_AHEAD = 0.5;
const MIN_AHEAD = 0.15;
const POLL_MS = 100;
// The ball info follows a smooth ramp at this pace, not every poll.
const SMOOTH_SHOW_INTERVAL = 0.25;

export interface PracticeEvents {
  /** The trainer took a step; `tempo` is the lead's new tempo. */
  stepped: { tempo: number };
  /** The lead reached the trainer's target. */
  reachedTarget: { tempo: number };
  /** The timer ran out and paused the stage. */
  timeUp: Record<string, never>;
  /** Seconds the timer has left, or null while it is off. */
  timerChanged: { left: number | null };
  /** The trainer or the silent bars were switched on or off, or changed. */
  switched: Record<string, never>;
}

/** What practice is doing at a moment, for the status on the stage. */
export interface PracticeStatus {
  /** Null while the trainer is off; in step mode `step` counts from 1 (the start tempo). */
  trainer:
    | { mode: 'step'; step: number; steps: number; target: number }
    | { mode: 'smooth'; target: number }
    | null;
  /** Null while the silent bars are off; true in a silent bar. */
  silent: boolean | null;
}

interface Bar1 {
  ball: Ball;
  schedule: NonNullable<Ball['play']['schedule']>;
  origin: number; // the lead's beat index at bar 1: a bar line of its own
  measure: number;
}

export interface PracticeOptions {
  // False lets whoever renders offline call `poll` themselves.
  startTimer?: boolean;
  measure: () => number;
}

export class Practice {
  readonly events = new Emitter<PracticeEvents>();
  trainer: TrainerSettings = loadTrainer();
  silence: SilenceSettings = loadSilence();
  timerMinutes: number = loadTimerMinutes();

  private remembered: PracticeSwitches | null = null;
  private bar1: Bar1 | null = null;
  // Set once a trainer has given the lead its start tempo: later anchors
  // (the lead stopped, a ball restarted) go on from where the tempos are.
  private begun = false;
  private level = 0; // steps taken
  private stepAt = -Infinity; // when the last step is heard
  private nextStepBar = 0;
  private reached = false;
  // Each trained ball's tempo before practice, as the user set it.
  private readonly before = new Map<Ball, number>();
  // Smooth mode: each ball's end tempo.
  private readonly ends = new Map<Ball, number>();
  private lastShow = -Infinity;
  private sounded = 0;
  private lastPoll: number | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;
  private readonly useTimer: boolean;
  private readonly measure: () => number;

  constructor(
    readonly scene: SceneModel,
    readonly playback: Playback,
    options: PracticeOptions,
  ) {
    this.useTimer = options.startTimer ?? true;
    this.measure = options.measure;
    playback.events.on('started', ({ ball }) => this.ballStarted(ball));
    scene.events.on('edited', ({ ball, before, by }) => {
      if (by === 'user') this.ballEdited(ball, before.bpm);
    });
    scene.events.on('removed', ({ ball }) => {
      this.before.delete(ball);
      this.ends.delete(ball);
    });
    this.updateTimer();
  }

  get active(): boolean {
    return this.trainer.on || this.silence.on;
  }

  /** The tempo a ball had before the trainer changed it, or undefined. */
  tempoBefore(ball: Ball): number | undefined {
    return this.before.get(ball);
  }

  setTrainer(change: Partial<TrainerSettings>): void {
    const was = this.trainer;
    this.trainer = sanitizeTrainer({ ...was, ...change });
    saveTrainer(this.trainer);
    // A trainer switched on or changed starts again from its start tempo;
    // one switched off gives every ball its own tempo back.
    if (this.trainer.on) {
      this.restoreTempos();
      this.begin();
    } else if (was.on) {
      this.restoreTempos();
      if (!this.active) this.end();
    }
    this.updateTimer();
    this.events.emit('switched', {});
  }

  setSilence(change: Partial<SilenceSettings>): void {
    const wasActive = this.active;
    this.silence = sanitizeSilence({ ...this.silence, ...change });
    saveSilence(this.silence);
    if (!wasActive && this.active) this.begin();
    else if (!this.active) this.end();
    this.updateTimer();
    this.events.emit('switched', {});
  }

  setTimerMinutes(minutes: number): void {
    this.timerMinutes = clampTimerMinutes(minutes);
    saveTimerMinutes(this.timerMinutes);
    this.sounded = 0;
    this.events.emit('timerChanged', { left: timerRemaining(this.timerMinutes, 0) });
    this.updateTimer();
  }

  /**
   * The practice key: see togglePractice. Returns whether practice is now
   * on, and which of the trainer and the silent bars it switched.
   */
  toggle(): { on: boolean; switched: PracticeSwitches } {
    const was = { trainer: this.trainer.on, silence: this.silence.on };
    const next = togglePractice(was, this.remembered);
    this.remembered = next.remembered;
    this.setSilence({ on: next.now.silence });
    this.setTrainer({ on: next.now.trainer });
    return {
      on: this.active,
      switched: {
        trainer: was.trainer !== this.trainer.on,
        silence: was.silence !== this.silence.on,
      },
    };
  }

  /** What runs at stage time `time`: the trainer's step and target, a silent bar. */
  status(time: number): PracticeStatus {
    const t = this.trainer;
    const trainer: PracticeStatus['trainer'] = !t.on
      ? null
      : t.mode === 'step'
        ? { mode: 'step', step: this.levelAt(time) + 1, steps: stepCount(t) + 1, target: t.to }
        : { mode: 'smooth', target: t.to };
    return { trainer, silent: this.silence.on ? this.silentAt(time) : null };
  }

  // A step is taken a moment before its bar line; until then the bars
  // still play the level before it.
  private levelAt(time: number): number {
    return time < this.stepAt ? this.level - 1 : this.level;
  }

  /** For the audio engine: a beat at `time` falls in a silent bar and is not played. */
  silentAt(time: number): boolean {
    if (!this.silence.on || !this.bar1Valid()) return false;
    const { schedule, origin, measure } = this.bar1!;
    return isSilentBar(this.silence, barIndex(schedule.phase_at(time), origin, measure));
  }

  dispose(): void {
    if (this.timer !== null) clearInterval(this.timer);
    this.timer = null;
  }

  // The poll runs while there is something to do; the engine's own timer
  // does not serve, as it stops while no ball sounds.
  private updateTimer(): void {
    const needed = this.useTimer && (this.active || this.timerMinutes > 0);
    if (needed && this.timer === null) {
      this.timer = setInterval(() => this.poll(), POLL_MS);
    } else if (!needed && this.timer !== null) {
      clearInterval(this.timer);
      this.timer = null;
      this.lastPoll = null;
    }
  }

  /** One look at the stage: the timer, a lost lead, the next step. Public for tests. */
  poll(): void {
    if (this.playback.paused || !this.scene.ready) {
      this.lastPoll = null;
      return;
    }
    const now = this.playback.stageTime();
    const sounding = this.scene.balls.some((b) => b.play.sounding);
    if (this.timerMinutes > 0) {
      if (sounding && this.lastPoll !== null) this.sounded += Math.max(0, now - this.lastPoll);
      const left = timerRemaining(this.timerMinutes, this.sounded);
      this.events.emit('timerChanged', { left });
      if (left !== null && left <= 0) {
        // The next run of the timer starts afresh after the pause.
        this.sounded = 0;
        this.lastPoll = null;
        this.playback.pause();
        this.events.emit('timeUp', {});
        this.events.emit('timerChanged', { left: timerRemaining(this.timerMinutes, 0) });
        return;
      }
    }
    this.lastPoll = now;
    if (!this.active) return;
    if (!sounding) {
      // Nothing sounds: the next ball to start begins practice anew.
      this.end();
      return;
    }
    if (!this.bar1Valid()) this.anchorAtNextBar();
    if (!this.trainer.on || !this.bar1) return;
    if (this.trainer.mode === 'step') this.stepIfDue(now);
    else this.followRamp(now);
  }

  private bar1Valid(): boolean {
    const a = this.bar1;
    return (
      a !== null &&
      a.ball.play.schedule === a.schedule &&
      a.measure === this.measure() &&
      this.scene.balls.includes(a.ball)
    );
  }

  // Practice switched on (or changed): bar 1 at the lead's next bar line, or
  // at the first beat of the next ball to start when none sounds.
  private begin(): void {
    this.begun = false;
    this.level = 0;
    this.stepAt = -Infinity;
    this.bar1 = null;
    if (this.scene.ready && !this.playback.paused) this.anchorAtNextBar();
  }

  private end(): void {
    this.restoreTempos();
    this.bar1 = null;
    this.begun = false;
    this.level = 0;
    this.stepAt = -Infinity;
  }

  // Every trained ball back to the tempo it had before, at once.
  private restoreTempos(): void {
    const back = [...this.before];
    this.before.clear();
    this.ends.clear();
    this.begun = false;
    for (const [ball, bpm] of back) {
      if (this.scene.balls.includes(ball)) {
        this.scene.edit(ball, { bpm }, { by: 'practice', timing: { kind: 'now', replace: true } });
      }
    }
  }

  private anchorAtNextBar(): void {
    const lead = this.scene.lead();
    const schedule = lead?.play.schedule;
    if (!lead || !schedule) return;
    const measure = this.measure();
    const next = nextBeatIndex(schedule.phase_at(this.playback.stageTime() + MIN_AHEAD));
    this.anchor(lead, Math.ceil(next / measure) * measure);
  }

  private anchor(lead: Ball, origin: number): void {
    const schedule = lead.play.schedule!;
    this.bar1 = { ball: lead, schedule, origin, measure: this.measure() };
    this.nextStepBar = this.trainer.bars;
    if (!this.trainer.on || this.begun) return;
    this.begun = true;
    this.level = 0;
    this.stepAt = -Infinity;
    this.reached = false;
    const t = schedule.beat_time(origin);
    const players = this.players(lead);
    for (const ball of players) this.before.set(ball, ball.music.bpm);
    const factor = this.trainer.from / lead.music.bpm;
    if (this.trainer.mode === 'step') {
      if (factor !== 1) {
        for (const ball of players)
          this.retempo(ball, { kind: 'at', time: t }, ball.music.bpm * factor);
      }
      if (stepCount(this.trainer) === 0) this.reached = true;
      return;
    }
    for (const ball of players) {
      const ratio = ball.music.bpm / lead.music.bpm;
      this.ramp(ball, t, ratio * this.trainer.from, ratio * this.trainer.to);
    }
  }

  // The sounding balls, and one starting now (not yet marked sounding).
  private players(starting?: Ball): Ball[] {
    return this.scene.balls.filter((b) => b.play.schedule && (b.play.sounding || b === starting));
  }

  // The trainer's factor now: the lead's tempo over its own.
  private factor(leadTempo?: number): number {
    const lead = this.bar1?.ball;
    const own = lead ? this.before.get(lead) : undefined;
    if (!lead || own === undefined) return 1;
    return (leadTempo ?? lead.music.bpm) / own;
  }

  private retempo(ball: Ball, timing: TempoTiming, tempo: number): void {
    const bpm = Math.min(Math.max(tempo, 1), 300);
    this.scene.edit(ball, { bpm }, { by: 'practice', timing });
  }

  private ramp(ball: Ball, t: number, from: number, to: number): void {
    const slope = Math.abs(smoothSlope(this.trainer, this.bar1!.measure)) * Math.sign(to - from);
    const start = Math.min(Math.max(from, 1), 300);
    const end = Math.min(Math.max(to, 1), 300);
    this.ends.set(ball, end);
    this.retempo(ball, { kind: 'ramp', time: t, slope, end }, start);
  }

  private stepIfDue(now: number): void {
    if (this.level >= stepCount(this.trainer)) return;
    const { ball: lead, schedule, origin, measure } = this.bar1!;
    const t = schedule.beat_time(origin + this.nextStepBar * measure);
    if (!(t - now <= APPLY_AHEAD)) return;
    if (t - now < MIN_AHEAD) {
      this.nextStepBar += 1;
      return;
    }
    // Every ball from its own tempo, so that ratios (and edits) stand.
    const factor =
      tempoAtLevel(this.trainer, this.level + 1) / tempoAtLevel(this.trainer, this.level);
    for (const ball of this.players()) {
      this.retempo(ball, { kind: 'at', time: t }, ball.music.bpm * factor);
    }
    this.level += 1;
    this.stepAt = t;
    this.nextStepBar += this.trainer.bars;
    // The last step is told as the target reached, not as one more step.
    if (this.level >= stepCount(this.trainer) && !this.reached) {
      this.reached = true;
      this.events.emit('reachedTarget', { tempo: lead.music.bpm });
    } else {
      this.events.emit('stepped', { tempo: lead.music.bpm });
    }
  }

  // The beat clocks ramp by themselves; the balls' tempos follow now and
  // then, so that the ball info and the swing widths show the tempo of the
  // moment.
  private followRamp(now: number): void {
    if (now - this.lastShow < SMOOTH_SHOW_INTERVAL) return;
    this.lastShow = now;
    for (const ball of this.players()) {
      const bpm = this.playback.tempoAt(ball, now);
      if (bpm !== null && Math.abs(bpm - ball.music.bpm) > 0.005) {
        this.retempo(ball, { kind: 'shown' }, bpm);
      }
    }
    const lead = this.bar1!.ball;
    const end = this.ends.get(lead);
    const bpm = this.playback.tempoAt(lead, now);
    if (!this.reached && end !== undefined && bpm !== null && Math.abs(bpm - end) < 1e-3) {
      this.reached = true;
      this.events.emit('reachedTarget', { tempo: end });
    }
  }

  private ballStarted(ball: Ball): void {
    if (!this.active || !ball.play.schedule) return;
    if (!this.bar1Valid()) {
      this.anchor(ball, 0);
      return;
    }
    // Its own tempo is the one it plays now over the trainer's factor.
    if (this.begun && !this.before.has(ball)) this.before.set(ball, ball.music.bpm / this.factor());
    if (this.trainer.on && this.trainer.mode === 'smooth') {
      this.rejoinRamp(ball, ball.play.schedule.beat_time(0));
    }
  }

  // An edit of a trained ball by hand stands, and so does its new ratio:
  // its own tempo becomes the new one over the trainer's factor. In step
  // mode the next step scales it like the rest; on a smooth ramp it ramps
  // on from there, to the end that keeps its new ratio.
  private ballEdited(ball: Ball, oldBpm: number): void {
    if (!this.begun || ball.music.bpm === oldBpm) return;
    if (this.before.has(ball)) {
      const factor = this.factor(ball === this.bar1?.ball ? oldBpm : undefined);
      this.before.set(ball, ball.music.bpm / factor);
    }
    if (!this.trainer.on || this.trainer.mode !== 'smooth' || !ball.play.sounding) return;
    this.rejoinRamp(ball, this.playback.stageTime());
  }

  private rejoinRamp(ball: Ball, t: number): void {
    if (!this.bar1Valid()) return;
    const lead = this.bar1!.ball;
    const leadEnd = this.ends.get(lead);
    const leadNow = this.playback.tempoAt(lead, this.playback.stageTime());
    if (leadEnd === undefined || leadNow === null) return;
    const end = (ball.music.bpm / leadNow) * leadEnd;
    if (ball === lead) this.reached = false;
    this.ramp(ball, t, ball.music.bpm, end);
  }
}
