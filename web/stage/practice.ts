// Practice on the running stage: the tempo trainer tells every sounding
// ball's beat clock where its tempo changes, the audio engine asks which
// beats fall in a silent bar, and the timer pauses the stage after so many
// minutes of sound. The rules are practice-plan.ts's; the beat times are
// the core's. Bars are counted on the lead ball from bar 1: its first beat
// when practice begins with the ball, else its next beat.
import {
  loadSilence,
  loadTimerMinutes,
  loadTrainer,
  saveSilence,
  saveTimerMinutes,
  saveTrainer,
} from '../storage';
import type { Ball } from './ball';
import type { StageController } from './controller';
import { nextBeatIndex } from './lead';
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
} from './practice-plan';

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
  stepped?(tempo: number): void;
  /** The lead reached the trainer's target. */
  reachedTarget?(tempo: number): void;
  /** The timer ran out and paused the stage. */
  timeUp?(): void;
  /** Seconds the timer has left, or null while it is off. */
  timerChanged?(left: number | null): void;
}

interface Bar1 {
  ball: Ball;
  schedule: NonNullable<Ball['schedule']>;
  origin: number; // the lead's phase at bar 1
  measure: number;
}

export class Practice {
  trainer: TrainerSettings = loadTrainer();
  silence: SilenceSettings = loadSilence();
  timerMinutes: number = loadTimerMinutes();
  events: PracticeEvents = {};

  private remembered: PracticeSwitches | null = null;
  private bar1: Bar1 | null = null;
  // Set once a trainer has given the lead its start tempo: later anchors
  // (the lead stopped, a ball restarted) go on from where the tempos are.
  private begun = false;
  private level = 0; // steps taken
  private nextStepBar = 0;
  private reached = false;
  // Smooth mode: each ball's end tempo, and the tempo last shown for it.
  private readonly ends = new Map<Ball, number>();
  private readonly shown = new Map<Ball, number>();
  private lastShow = -Infinity;
  private sounded = 0;
  private lastPoll: number | null = null;
  private timer: ReturnType<typeof setInterval> | null = null;

  private readonly useTimer: boolean;

  // `startTimer` false lets whoever renders offline call `poll` themselves.
  constructor(
    readonly stage: StageController,
    options: { startTimer?: boolean } = {},
  ) {
    this.useTimer = options.startTimer ?? true;
    stage.hooks.ballStarted = (ball) => this.ballStarted(ball);
    stage.hooks.ballEdited = (ball) => this.ballEdited(ball);
    this.updateTimer();
  }

  get active(): boolean {
    return this.trainer.on || this.silence.on;
  }

  setTrainer(change: Partial<TrainerSettings>): void {
    const was = this.trainer;
    this.trainer = sanitizeTrainer({ ...was, ...change });
    saveTrainer(this.trainer);
    if (was.on && was.mode === 'smooth' && (!this.trainer.on || this.trainer.mode !== 'smooth')) {
      this.holdRamps();
    }
    // A trainer switched on or changed starts again from its start tempo.
    if (this.trainer.on) this.begin();
    else if (!this.active) this.end();
    this.updateTimer();
  }

  setSilence(change: Partial<SilenceSettings>): void {
    const wasActive = this.active;
    this.silence = sanitizeSilence({ ...this.silence, ...change });
    saveSilence(this.silence);
    if (!wasActive && this.active) this.begin();
    else if (!this.active) this.end();
    this.updateTimer();
  }

  setTimerMinutes(minutes: number): void {
    this.timerMinutes = clampTimerMinutes(minutes);
    saveTimerMinutes(this.timerMinutes);
    this.sounded = 0;
    this.events.timerChanged?.(timerRemaining(this.timerMinutes, 0));
    this.updateTimer();
  }

  /** The practice key: see togglePractice. Returns whether practice is now on. */
  toggle(): boolean {
    const next = togglePractice(
      { trainer: this.trainer.on, silence: this.silence.on },
      this.remembered,
    );
    this.remembered = next.remembered;
    this.setSilence({ on: next.now.silence });
    this.setTrainer({ on: next.now.trainer });
    return this.active;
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
    const stage = this.stage;
    if (stage.paused || !stage.ready) {
      this.lastPoll = null;
      return;
    }
    const now = stage.stageTime();
    const sounding = stage.balls.some((b) => b.sounding);
    if (this.timerMinutes > 0) {
      if (sounding && this.lastPoll !== null) this.sounded += Math.max(0, now - this.lastPoll);
      const left = timerRemaining(this.timerMinutes, this.sounded);
      this.events.timerChanged?.(left);
      if (left !== null && left <= 0) {
        // The next run of the timer starts afresh after the pause.
        this.sounded = 0;
        this.lastPoll = null;
        stage.pauseStage();
        this.events.timeUp?.();
        this.events.timerChanged?.(timerRemaining(this.timerMinutes, 0));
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
    if (!this.bar1Valid()) this.anchorAtNextBeat();
    if (!this.trainer.on || !this.bar1) return;
    if (this.trainer.mode === 'step') this.stepIfDue(now);
    else this.followRamp(now);
  }

  private bar1Valid(): boolean {
    const a = this.bar1;
    return a !== null && a.ball.schedule === a.schedule && this.stage.balls.includes(a.ball);
  }

  // Practice switched on (or changed): bar 1 at the lead's next beat, or at
  // the first beat of the next ball to start when none sounds.
  private begin(): void {
    this.begun = false;
    this.bar1 = null;
    if (this.stage.ready && !this.stage.paused) this.anchorAtNextBeat();
  }

  private end(): void {
    this.bar1 = null;
    this.begun = false;
    this.ends.clear();
    this.shown.clear();
  }

  private anchorAtNextBeat(): void {
    const lead = this.stage.leadBall();
    if (!lead?.schedule) return;
    const earliest = this.stage.stageTime() + MIN_AHEAD;
    this.anchor(lead, nextBeatIndex(lead.schedule.phase_at(earliest)));
  }

  private anchor(lead: Ball, origin: number): void {
    this.bar1 = { ball: lead, schedule: lead.schedule!, origin, measure: this.stage.measure };
    this.nextStepBar = this.trainer.bars;
    if (!this.trainer.on || this.begun) return;
    this.begun = true;
    this.level = 0;
    this.reached = false;
    const t = lead.schedule!.beat_time(origin);
    const factor = this.trainer.from / lead.bpm;
    const players = this.players(lead);
    if (this.trainer.mode === 'step') {
      if (factor !== 1) for (const ball of players) this.retempo(ball, t, ball.bpm * factor);
      if (stepCount(this.trainer) === 0) this.reached = true;
      return;
    }
    for (const ball of players) {
      const ratio = ball.bpm / lead.bpm;
      this.ramp(ball, t, ratio * this.trainer.from, ratio * this.trainer.to);
    }
  }

  // The sounding balls, and one starting now (not yet marked sounding).
  private players(starting?: Ball): Ball[] {
    return this.stage.balls.filter((b) => b.schedule && (b.sounding || b === starting));
  }

  // From time t on the ball plays `tempo`; its gesture shows it, and its
  // swing eases to the width of the new tempo without a jump.
  private retempo(ball: Ball, t: number, tempo: number): void {
    const bpm = Math.min(Math.max(tempo, 1), 300);
    ball.schedule!.change_at(t, bpm);
    this.show(ball, bpm);
  }

  private ramp(ball: Ball, t: number, from: number, to: number): void {
    const slope = Math.abs(smoothSlope(this.trainer, this.bar1!.measure)) * Math.sign(to - from);
    const start = Math.min(Math.max(from, 1), 300);
    const end = Math.min(Math.max(to, 1), 300);
    ball.schedule!.change_at(t, start, slope, end);
    this.ends.set(ball, end);
    this.show(ball, start);
  }

  private show(ball: Ball, bpm: number): void {
    ball.gesture.set_tempo(bpm);
    this.stage.syncBall(ball);
    this.shown.set(ball, ball.bpm);
    if (ball.schedule && ball.motion) {
      ball.motion.follow(ball.schedule, ball.homeAngle, this.stage.stageTime());
    }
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
    for (const ball of this.players()) this.retempo(ball, t, ball.bpm * factor);
    this.level += 1;
    this.nextStepBar += this.trainer.bars;
    // The last step is told as the target reached, not as one more step.
    if (this.level >= stepCount(this.trainer) && !this.reached) {
      this.reached = true;
      this.events.reachedTarget?.(lead.bpm);
    } else {
      this.events.stepped?.(lead.bpm);
    }
  }

  // The beat clocks ramp by themselves; the gestures follow now and then so
  // that the ball info and the swing widths show the tempo of the moment.
  private followRamp(now: number): void {
    if (now - this.lastShow < SMOOTH_SHOW_INTERVAL) return;
    this.lastShow = now;
    for (const ball of this.players()) {
      const bpm = tempoNow(ball, now);
      if (bpm !== null && Math.abs(bpm - ball.bpm) > 0.005) this.show(ball, bpm);
    }
    const lead = this.bar1!.ball;
    const end = this.ends.get(lead);
    const bpm = tempoNow(lead, now);
    if (!this.reached && end !== undefined && bpm !== null && Math.abs(bpm - end) < 1e-3) {
      this.reached = true;
      this.events.reachedTarget?.(end);
    }
  }

  // A smooth ramp that was switched off holds each ball where it is.
  private holdRamps(): void {
    for (const ball of this.players()) {
      ball.schedule!.set_tempo(ball.bpm);
      ball.motion?.follow(ball.schedule!, ball.homeAngle, this.stage.stageTime());
    }
    this.ends.clear();
  }

  private ballStarted(ball: Ball): void {
    if (!this.active || !ball.schedule) return;
    if (!this.bar1Valid()) {
      this.anchor(ball, 0);
      return;
    }
    if (this.trainer.on && this.trainer.mode === 'smooth')
      this.rejoinRamp(ball, ball.schedule.beat_time(0));
  }

  // An edit of a sounding ball stands. In step mode the next step scales it
  // like the rest; on a smooth ramp its tempo set by hand replaced its ramp,
  // so it ramps on from there, to the end that keeps its new ratio.
  private ballEdited(ball: Ball): void {
    if (!this.active || !this.trainer.on || this.trainer.mode !== 'smooth') return;
    if (!ball.sounding || !ball.schedule || this.shown.get(ball) === ball.bpm) return;
    this.rejoinRamp(ball, this.stage.stageTime());
  }

  private rejoinRamp(ball: Ball, t: number): void {
    if (!this.bar1Valid()) return;
    const lead = this.bar1!.ball;
    const leadEnd = this.ends.get(lead);
    const leadNow = tempoNow(lead, this.stage.stageTime());
    if (leadEnd === undefined || leadNow === null) return;
    const end = (ball.bpm / leadNow) * leadEnd;
    if (ball === lead) this.reached = false;
    this.ramp(ball, t, ball.bpm, end);
  }
}

// The tempo of the beat a ball is in at time t, from its beat clock.
function tempoNow(ball: Ball, t: number): number | null {
  const s = ball.schedule;
  if (!s) return null;
  const k = Math.max(0, Math.floor(s.phase_at(t)));
  const d = s.beat_time(k + 1) - s.beat_time(k);
  return d > 0 && Number.isFinite(d) ? 60 / d : null;
}
