// A routine running: its schemes one after another on the stage, each for
// so many bars of its lead (or so many minutes, counted as the whole bars
// they make at its starting tempo), then the next after the count-in, to
// the end or around again. An item whose scheme is gone is passed over.
//
// Where an item ends is a beat of its lead's clock: the first beat after
// its last bar. The next item's count is laid ahead from that very beat, so
// the count and the next scheme stay on the grid however late a timer runs;
// the old balls fall silent from it (`silentAt`) and make way for the next
// scheme once it is past. Without a count the next scheme comes in one beat
// of the old lead later: time to change the scene, heard as a rest.
import type { BeatSchedule } from '../audio/types';
import type { Ball } from '../scene/ball';
import { Emitter } from '../scene/emitter';
import type { SceneModel } from '../scene/model';
import { playableItems, type Routine, type RoutineItem, type Scheme } from '../storage';
import type { CountIn } from './count-in';
import { START_DELAY, type Playback } from './playback';

const POLL_MS = 25;
// The next count is laid this long before the item ends: well ahead of the
// engine's 0.1 s look-ahead.
const LAY_AHEAD = 0.5;

/** What a running routine shows: its item, what is left of it, what comes next. */
export interface RoutineState {
  routine: string;
  /** The item's place in the routine (0 the first) and how many it has. */
  index: number;
  count: number;
  scheme: string;
  /** Bars left of an item of bars, seconds left of an item of minutes. */
  left: { bars: number } | { seconds: number };
  /** The next item's scheme, or null when this is the last. */
  next: string | null;
}

export interface RoutineEvents {
  /** The item changed, or the routine stopped (null). */
  changed: { state: RoutineState | null };
  /** The last item played to its end, `at` on the audio clock: the first beat after its last bar. */
  ended: { at: number };
}

export interface RoutineSources {
  routines(): readonly Routine[];
  schemes(): readonly Scheme[];
  measure(): number;
  // False lets whoever renders offline call `poll` themselves.
  startTimer?: boolean;
}

/** Bar lines an item lasts: its bars, or its minutes as whole bars at `bpm` (at least one). */
export function itemBars(item: RoutineItem, bpm: number, measure: number): number {
  if ('bars' in item) return item.bars;
  return Math.max(1, Math.round((item.minutes * 60 * bpm) / (60 * measure)));
}

/** The place of the next playable item after `index`, around again with `loop`; null at the end. */
export function nextPlayable(
  playable: readonly number[],
  index: number,
  loop: boolean,
): number | null {
  const after = playable.find((i) => i > index);
  if (after !== undefined) return after;
  return loop && playable.length > 0 ? playable[0]! : null;
}

/** The place of the playable item before `index`, around with `loop`; the first stays the first. */
export function previousPlayable(
  playable: readonly number[],
  index: number,
  loop: boolean,
): number | null {
  const before = playable.filter((i) => i < index);
  if (before.length > 0) return before[before.length - 1]!;
  if (loop && playable.length > 0) return playable[playable.length - 1]!;
  return playable.length > 0 ? playable[0]! : null;
}

/**
 * How long a routine sounds from its start, in seconds, at its schemes'
 * stored tempos: the first count START_DELAY from the start, each item's
 * bars, and between items the next count (or, without one, a beat of the
 * item left). Up to the first beat after the last item's last bar, when
 * its balls stop; null for a routine that goes around again or has no
 * scheme left to play. For whoever renders a routine to a file: the length
 * of the render.
 */
export function routineSeconds(
  routine: Routine,
  schemes: readonly Scheme[],
  countBars: number,
  measure: number,
  selectedSeq: number | null = null,
): number | null {
  const playable = playableItems(
    routine,
    schemes.map((s) => s.name),
  );
  if (routine.loop || playable.length === 0) return null;
  let t = START_DELAY;
  let lastBeat = 0;
  playable.forEach((index, k) => {
    const item = routine.items[index]!;
    const bpm = leadTempo(
      schemes.find((s) => s.name === item.scheme)!,
      selectedSeq,
    );
    const beat = 60 / bpm;
    if (countBars > 0) t += countBars * measure * beat;
    else if (k > 0) t += lastBeat;
    t += itemBars(item, bpm, measure) * measure * beat;
    lastBeat = beat;
  });
  return t;
}

interface Running {
  routine: Routine;
  index: number;
  lead: Ball;
  schedule: BeatSchedule & { beat_time(k: number): number; phase_at(t: number): number };
  endBeat: number;
  // The end on the audio clock, kept for when the lead's clock is replaced.
  end: number;
  // Once the next count is laid: the old balls' clocks, silent from `end`.
  leaving: Set<BeatSchedule> | null;
  next: number | null;
}

export class RoutineRunner {
  readonly events = new Emitter<RoutineEvents>();
  #running: Running | null = null;
  #timer: ReturnType<typeof setInterval> | null = null;

  constructor(
    private readonly scene: SceneModel,
    private readonly playback: Playback,
    private readonly countIn: CountIn,
    private readonly sources: RoutineSources,
  ) {
    playback.events.on('paused', ({ paused, pausedFor }) => {
      const r = this.#running;
      if (r && !paused) r.end += pausedFor;
    });
  }

  /** The running routine's name, or null. */
  currentRoutine(): string | null {
    return this.#running?.routine.name ?? null;
  }

  get state(): RoutineState | null {
    const r = this.#running;
    if (!r) return null;
    const item = r.routine.items[r.index]!;
    const now = this.playback.stageTime();
    const next = nextPlayable(this.#playable(r.routine), r.index, r.routine.loop);
    // Before its first beat (during the count) the item is whole.
    const phase = this.#sameClock(r) ? r.schedule.phase_at(now) : 0;
    const measure = this.sources.measure();
    const left =
      'bars' in item
        ? {
            bars: Math.min(item.bars, Math.max(0, Math.ceil((r.endBeat - phase - 1e-6) / measure))),
          }
        : { seconds: Math.max(0, r.end - Math.max(now, r.end - item.minutes * 60)) };
    return {
      routine: r.routine.name,
      index: r.index,
      count: r.routine.items.length,
      scheme: item.scheme,
      left,
      next: next === null ? null : r.routine.items[next]!.scheme,
    };
  }

  /** Starts a routine by name from its first playable item; false when it has none. */
  start(name: string): boolean {
    const routine = this.sources.routines().find((r) => r.name === name);
    if (!routine) return false;
    const first = this.#playable(routine)[0];
    if (first === undefined) return false;
    this.#halt();
    if (this.playback.paused) this.playback.resume();
    return this.#go(routine, first, 'now');
  }

  /** Ends the routine; the stage plays on as it is. */
  stop(): void {
    if (!this.#running) return;
    this.#halt();
    this.events.emit('changed', { state: null });
  }

  /** The next item at once, after the count-in. */
  next(): boolean {
    return this.#jump((playable, r) => nextPlayable(playable, r.index, r.routine.loop));
  }

  /** The item before at once, after the count-in. */
  previous(): boolean {
    return this.#jump((playable, r) => previousPlayable(playable, r.index, r.routine.loop));
  }

  /** For the audio engine: a beat of an item being left, at or after its end, is silent. */
  silentAt(time: number, schedule: BeatSchedule): boolean {
    const r = this.#running;
    return r?.leaving?.has(schedule) === true && time >= r.end - 1e-6;
  }

  /** One look at the clock: lays the next count, and changes the item at its end. Public for tests. */
  poll(): void {
    const r = this.#running;
    if (!r || this.playback.paused) return;
    if (this.#sameClock(r)) r.end = r.schedule.beat_time(r.endBeat);
    const now = this.playback.audio.now();
    if (!r.leaving && now >= r.end - LAY_AHEAD) {
      r.leaving = new Set(
        this.scene.balls.flatMap((b) => (b.play.schedule ? [b.play.schedule] : [])),
      );
      // The routine's list may have changed since it started: its items
      // are read again, and so are the schemes.
      const routine = this.sources.routines().find((x) => x.name === r.routine.name) ?? r.routine;
      r.routine = routine;
      r.index = Math.min(r.index, routine.items.length - 1);
      r.next = nextPlayable(this.#playable(routine), r.index, routine.loop);
      const scheme = r.next === null ? null : this.#scheme(routine.items[r.next]!.scheme);
      if (scheme) this.countIn.countAt(r.end, leadTempo(scheme, this.scene.selectedSeq));
      return;
    }
    if (!r.leaving || now < r.end) return;
    if (r.next === null) {
      for (const ball of this.scene.balls) if (ball.play.sounding) this.playback.stop(ball);
      this.stop();
      this.events.emit('ended', { at: r.end });
      return;
    }
    if (this.countIn.counting) {
      this.#go(r.routine, r.next, 'counted');
      return;
    }
    // No count: one beat of the old lead later, or as soon as can be.
    const beat = this.#sameClock(r) ? r.schedule.beat_time(r.endBeat + 1) - r.end : 0.5;
    this.#go(r.routine, r.next, Math.max(r.end + beat, now + START_DELAY));
  }

  #jump(pick: (playable: number[], r: Running) => number | null): boolean {
    const r = this.#running;
    if (!r) return false;
    const routine = this.sources.routines().find((x) => x.name === r.routine.name) ?? r.routine;
    const to = pick(this.#playable(routine), r);
    if (to === null) return false;
    this.countIn.cancel();
    if (this.playback.paused) this.playback.resume();
    return this.#go(routine, to, 'now');
  }

  // Opens item `index` and starts its balls together: after a count from
  // now, on the end of the count laid, or at a time.
  #go(routine: Routine, index: number, when: 'now' | 'counted' | number): boolean {
    const item = routine.items[index];
    const scheme = item ? this.#scheme(item.scheme) : null;
    if (!item || !scheme) {
      this.stop();
      return false;
    }
    let placed: Ball[] = [];
    this.scene.group(() => {
      placed = this.scene.replace(scheme.balls);
      this.scene.setLabel({ type: 'scheme', name: scheme.name });
      if (when === 'now') this.countIn.startAll(placed);
      else if (when === 'counted') this.countIn.startCounted(placed);
      else this.playback.startAll(placed, when);
    });
    const lead = this.scene.lead();
    const schedule = lead?.play.schedule;
    if (!lead || !schedule) {
      this.stop();
      return false;
    }
    const endBeat = itemBars(item, lead.music.bpm, this.sources.measure()) * this.sources.measure();
    this.#running = {
      routine,
      index,
      lead,
      schedule,
      endBeat,
      end: schedule.beat_time(endBeat),
      leaving: null,
      next: null,
    };
    if ((this.sources.startTimer ?? true) && this.#timer === null) {
      this.#timer = setInterval(() => this.poll(), POLL_MS);
    }
    this.events.emit('changed', { state: this.state });
    return true;
  }

  #halt(): void {
    this.#running = null;
    if (this.#timer !== null) clearInterval(this.#timer);
    this.#timer = null;
  }

  #sameClock(r: Running): boolean {
    return r.lead.play.schedule === r.schedule && this.scene.balls.includes(r.lead);
  }

  #playable(routine: Routine): number[] {
    return playableItems(
      routine,
      this.sources.schemes().map((s) => s.name),
    );
  }

  #scheme(name: string): Scheme | null {
    return this.sources.schemes().find((s) => s.name === name) ?? null;
  }
}

// The tempo a scheme's count is laid at: its lead's as it will start (all
// its balls together, in order), the selected ball's when it keeps that
// number, else the first's.
function leadTempo(scheme: Scheme, selectedSeq: number | null): number {
  const balls = scheme.balls;
  const lead = balls.find((b) => b.seq !== undefined && b.seq === selectedSeq) ?? balls[0];
  return lead?.bpm ?? 60;
}
