// The count-in: before a silent stage sounds again without a pull (resumed
// by Space or the dock, a scene that starts by itself), so many bars are
// counted on the lead ball's tempo and measure, in a voice of their own,
// and the balls come in together on the first beat after the count, on its
// grid.
//
// The count's beat times are the core's (a beat schedule of its own, handed
// to the audio engine like any ball's and cut off at its end), and where
// the stage comes in follows from them, not from when a timer happens to
// run: a resumed stage is shifted so that the lead's next beat falls on the
// count's end, a started one has its beat 0 there, and any beat of a ball
// before that end is silent (`silentAt`). The timer only moves the number
// shown and takes the count's schedule back once it is over; offline,
// whoever renders calls `poll`.
//
// A resumed stage runs at once, shifted: its balls swing through the count
// on their own grid, the lead arriving on the count's end. A pull or a new
// ball during the count ends it and starts that ball as now (the others
// still come in on the count's end); a pause stops it.
import type { BeatSchedule, ToneRecord } from '../audio/types';
import { WasmSchedule } from '../core';
import { loadCountIn, saveCountIn, sanitizeCountIn } from '../storage';
import type { Ball } from '../scene/ball';
import { Emitter } from '../scene/emitter';
import { leadBall, nextBeatIndex } from '../scene/lead';
import type { SceneModel } from '../scene/model';
import { START_DELAY, type Playback } from './playback';

const POLL_MS = 25;

// The count's own voice: see the voice router.
export const COUNT_TONE: ToneRecord = Object.freeze({
  material: 0,
  fundamental: 0,
  intervals: Object.freeze([0]),
  voice: 'count',
});

/** One count-in, as the core's beat clock lays it. */
export interface CountPlan {
  /** The time of each count, the first of every bar accented. */
  strikes: readonly number[];
  /** The first beat after the count: where the stage comes in. */
  end: number;
  measure: number;
}

/** The count of `bars` bars at `bpm` from `start`, from a beat schedule of the core. */
export function planCount(bpm: number, measure: number, bars: number, start: number): CountPlan {
  const schedule = new WasmSchedule(bpm, start, measure);
  try {
    const n = bars * measure;
    const strikes = Array.from({ length: n }, (_, k) => schedule.beat_time(k));
    return { strikes, end: schedule.beat_time(n), measure };
  } finally {
    schedule.free();
  }
}

/** The number shown at time t (1 … measure, the count in its bar), or null outside the count. */
export function countShownAt(plan: CountPlan, t: number): number | null {
  const { strikes } = plan;
  if (strikes.length === 0 || t < strikes[0]! || t >= plan.end) return null;
  let k = 0;
  while (k + 1 < strikes.length && strikes[k + 1]! <= t) k++;
  return (k % plan.measure) + 1;
}

/**
 * How far a paused stage is shifted so that its lead's next beat,
 * `leadNext` on the clock before the pause, falls on the count's end.
 */
export function resumeShift(plan: CountPlan, leadNext: number): number {
  return plan.end - leadNext;
}

// The count's beats as the engine takes them: the core's schedule, cut off
// before the stage's own first beat.
class CountBeats implements BeatSchedule {
  readonly #schedule: WasmSchedule;
  constructor(
    bpm: number,
    start: number,
    measure: number,
    readonly end: number,
  ) {
    this.#schedule = new WasmSchedule(bpm, start, measure);
  }
  get beat_duration(): number {
    return this.#schedule.beat_duration;
  }
  beats_until(t: number): ArrayLike<number> {
    // A hair before the end: the end's own beat is the lead's, not a count.
    return this.#schedule.beats_until(Math.min(t, this.end - 1e-6));
  }
  free(): void {
    this.#schedule.free();
  }
}

/** What the count-in needs of the audio engine. */
export interface CountInAudio {
  now(): number;
  register(schedule: BeatSchedule, tone: ToneRecord): void;
  unregister(schedule: BeatSchedule): void;
  tick(): void;
}

export interface CountInOptions {
  /** Beats per bar of the lead. */
  measure(): number;
  // False lets whoever renders offline call `poll` themselves.
  startTimer?: boolean;
  // Bars counted, fixed for this count-in alone (an export's), instead of
  // the stored setting.
  bars?: number;
}

export interface CountInEvents {
  /** The number the stage shows changed: 1 … measure, or null once the count is over. */
  shown: { count: number | null };
}

interface Counting {
  plan: CountPlan;
  beats: CountBeats;
}

export class CountIn {
  readonly events = new Emitter<CountInEvents>();
  #bars = loadCountIn().bars;
  #counting: Counting | null = null;
  // The count running, or the last one if it ran to its end: the picture,
  // drawn a little after the sound, shows its last number a moment longer.
  #plan: CountPlan | null = null;
  #shown: number | null = null;
  #timer: ReturnType<typeof setInterval> | null = null;
  // Balls started by the count itself are not a pull that ends it.
  #starting = false;

  constructor(
    private readonly scene: SceneModel,
    private readonly playback: Playback,
    private readonly audio: CountInAudio,
    private readonly options: CountInOptions,
  ) {
    if (options.bars !== undefined) this.#bars = sanitizeCountIn({ bars: options.bars }).bars;
    playback.events.on('started', () => {
      if (!this.#starting && this.#counting) this.#interrupt();
    });
    // Any pause ends the count, the page being hidden too: the count's
    // grid is the audio clock's, which a paused stage no longer follows.
    playback.events.on('paused', ({ paused }) => {
      if (!paused || !this.#counting) return;
      this.#end();
      this.#plan = null;
    });
  }

  /** Bars counted; 0 counts none. */
  get bars(): number {
    return this.#bars;
  }

  /** The user's choice of bars, stored; a count already running goes on as it was. */
  setBars(bars: number): void {
    this.#bars = sanitizeCountIn({ bars }).bars;
    saveCountIn({ bars: this.#bars });
  }

  /** A count is running (heard, or about to be). */
  get counting(): boolean {
    return this.#counting !== null;
  }

  /** The count now, or the last one that ran to its end; null after a pull or a pause. */
  get plan(): CountPlan | null {
    return this.#plan;
  }

  /** The number the stage shows now, or null. */
  get shown(): number | null {
    return this.#shown;
  }

  /** Whether a schedule is the count's (never silenced by practice). */
  owns(schedule: BeatSchedule): boolean {
    return this.#counting?.beats === schedule;
  }

  /** A beat of a ball before the count's end is silent: the balls come in together after it. */
  silentAt(time: number, schedule: BeatSchedule): boolean {
    const c = this.#counting;
    return c !== null && c.beats !== schedule && time < c.plan.end - 1e-6;
  }

  /** Resumes the paused stage, after the count when one is set. */
  resume(): void {
    if (!this.playback.paused || this.#counting) return;
    const lead = this.scene.lead();
    const schedule = lead?.play.schedule;
    const pausedAt = this.playback.pausedAt;
    const bars = this.#bars;
    if (!lead || !schedule || pausedAt === null || bars <= 0) {
      this.playback.resume();
      return;
    }
    const leadNext = schedule.beat_time(nextBeatIndex(schedule.phase_at(pausedAt)));
    if (!Number.isFinite(leadNext)) {
      this.playback.resume();
      return;
    }
    const bpm = this.playback.tempoAt(lead, leadNext) ?? lead.music.bpm;
    const { plan } = this.#begin(bpm, bars);
    this.#starting = true;
    try {
      this.playback.resume(resumeShift(plan, leadNext));
    } finally {
      this.#starting = false;
    }
    // The first count is START_DELAY away: handed out now, not at the
    // next round of the engine's timer.
    this.audio.tick();
  }

  /** Starts balls together, on the first beat after the count when one is set. */
  startAll(balls: readonly Ball[]): void {
    const bars = this.#bars;
    const lead = leadBall(
      balls.map((ball, i) => ({ ball, seq: ball.seq, sounding: true, startOrder: i })),
      this.scene.selectedSeq,
    )?.ball;
    if (this.#counting || bars <= 0 || !lead || this.playback.paused) {
      this.playback.startAll(balls);
      return;
    }
    const { plan } = this.#begin(lead.music.bpm, bars);
    this.#starting = true;
    try {
      this.playback.startAll(balls, plan.end);
    } finally {
      this.#starting = false;
    }
  }

  /** A pause during the count: the count stops and the stage stands still. */
  stop(): void {
    if (!this.#counting) return;
    this.#end();
    this.#plan = null;
    this.playback.pause();
  }

  /** Moves the number shown, and ends the count when its time comes. */
  poll(): void {
    const c = this.#counting;
    if (!c) return;
    const now = this.audio.now();
    if (now >= c.plan.end) {
      this.#end();
      return;
    }
    this.#show(countShownAt(c.plan, now));
  }

  #begin(bpm: number, bars: number): Counting {
    const measure = this.options.measure();
    const start = this.audio.now() + START_DELAY;
    const plan = planCount(bpm, measure, bars, start);
    const beats = new CountBeats(bpm, start, measure, plan.end);
    const counting: Counting = { plan, beats };
    this.#counting = counting;
    this.#plan = plan;
    this.playback.wake();
    this.audio.register(beats, COUNT_TONE);
    this.audio.tick();
    if (this.options.startTimer ?? true) this.#timer = setInterval(() => this.poll(), POLL_MS);
    return counting;
  }

  // A pull or a new ball: the count ends, and the new ball starts as now.
  #interrupt(): void {
    this.#end();
    this.#plan = null;
  }

  #end(): void {
    const c = this.#counting;
    if (!c) return;
    this.#counting = null;
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#timer = null;
    this.audio.unregister(c.beats);
    c.beats.free();
    this.#show(null);
  }

  #show(count: number | null): void {
    if (count === this.#shown) return;
    this.#shown = count;
    this.events.emit('shown', { count });
  }
}
