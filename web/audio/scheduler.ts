// The look-ahead scheduler: what sounds, and when its beats are handed to
// the voices. It owns the registry of sounding beat schedules with their
// tones, the timer that comes round every 25 ms, and the beats handed out
// that have not begun to sound, so that a pause can take them back and
// play them again after it. It never builds a note itself: a beat goes to
// `click` on a bus of its own, and the audio clock is read through `now`,
// so its rules run the same against a fake clock in Node.
import { ringDecay } from './click';
import { ringLength } from './rest-sleep';
import type { BeatSchedule, ToneRecord } from './types';

// The timer only has to come round well within the look-ahead: a callback
// up to 75 ms late still places every beat on its own time.
export const TICK_MS = 25;
export const LOOK_AHEAD = 0.1;

/** Where a beat's notes go: all of them through one bus, taken back by cutting it off. */
export interface BeatBus {
  disconnect(): void;
}

/** What the scheduler plays through. */
export interface BeatOutput<Bus extends BeatBus> {
  // The audio clock, in seconds.
  now(): number;
  // A new bus for one beat of `schedule`, joined to the master.
  bus(schedule: BeatSchedule): Bus;
  // Sounds one beat, its notes at `time` (or now, if that has passed).
  click(time: number, accented: boolean, tone: ToneRecord, decay: number, out: Bus): void;
  // The beats of a tick (or of a resume) have all been handed out.
  handedOut?(): void;
}

export interface SchedulerOptions {
  // Run `tick` from a 25 ms interval timer (default). Off lets the owner of
  // an offline context drive the ticks itself.
  startTimer?: boolean;
  // Practice's silent bars: a beat of a schedule at such a time is passed
  // over unplayed (the schedule is given, as not every one falls silent).
  silentAt?: (time: number, schedule: BeatSchedule) => boolean;
  // Told of every beat handed out, a silent bar's too (`sounding` false):
  // listening scores the player's strikes against them.
  counted?: (schedule: BeatSchedule, time: number, sounding: boolean) => void;
}

// A beat handed to the voices that has not begun to sound yet.
interface PendingBeat<Bus> {
  time: number;
  accented: boolean;
  decay: number;
  bus: Bus;
}

export class Scheduler<Bus extends BeatBus> {
  readonly schedules = new Map<BeatSchedule, ToneRecord>();
  private tickTimer: ReturnType<typeof setInterval> | null = null;
  // Per schedule: the beats handed out and not yet begun, and those taken
  // back by a pause, to be played again after it.
  private readonly pending = new Map<BeatSchedule, PendingBeat<Bus>[]>();
  private readonly heldBack = new Map<BeatSchedule, PendingBeat<Bus>[]>();
  private isPaused = false;
  private lastRing = 0;
  private failureReported = false;
  private disposed = false;
  private readonly useTimer: boolean;
  private readonly silentAt: ((time: number, schedule: BeatSchedule) => boolean) | null;
  private readonly counted: SchedulerOptions['counted'] | null;

  constructor(
    private readonly out: BeatOutput<Bus>,
    options: SchedulerOptions = {},
  ) {
    this.useTimer = options.startTimer ?? true;
    this.silentAt = options.silentAt ?? null;
    this.counted = options.counted ?? null;
  }

  get timer(): ReturnType<typeof setInterval> | null {
    return this.tickTimer;
  }

  get paused(): boolean {
    return this.isPaused;
  }

  /** Nothing is registered to sound, or the stage is paused. */
  get silent(): boolean {
    return this.isPaused || this.schedules.size === 0;
  }

  /** When the last note handed to the voices stops sounding, on the audio clock. */
  get ringsUntil(): number {
    return this.lastRing;
  }

  register(schedule: BeatSchedule, tone: ToneRecord): void {
    this.schedules.set(schedule, tone);
    this.updateTimer();
  }

  setTone(schedule: BeatSchedule, tone: ToneRecord): void {
    if (this.schedules.has(schedule)) this.schedules.set(schedule, tone);
  }

  /**
   * Takes back a schedule's beats handed out at or after `from` that have
   * not begun to sound (a tempo change lays its grid anew: a beat scheduled
   * by the tempo before it would be a stray strike). The schedule gives
   * them out again itself; a pause's held-back beats go the same way.
   */
  takeBack(schedule: BeatSchedule, from: number): number {
    let taken = 0;
    for (const lists of [this.pending, this.heldBack]) {
      const list = lists.get(schedule);
      if (!list) continue;
      const keep = list.filter((beat) => beat.time < from);
      for (const beat of list) if (beat.time >= from) beat.bus.disconnect();
      taken += list.length - keep.length;
      lists.set(schedule, keep);
    }
    return taken;
  }

  // Beats it already handed out still sound (a restart hands out at most
  // 0.1 s of them); only a pause or a tempo change takes beats back.
  unregister(schedule: BeatSchedule): void {
    this.schedules.delete(schedule);
    this.pending.delete(schedule);
    this.heldBack.delete(schedule);
    this.updateTimer();
  }

  // Pausing takes back every beat handed out that has not begun to sound:
  // under the fading gain it would be lost, though the stage stopped before
  // that swing end. Resuming plays each of them once, `pausedFor` later (the
  // shift the stage gave the schedules), before the schedules go on.
  setPaused(on: boolean, pausedFor = 0): void {
    const changed = on !== this.isPaused;
    this.isPaused = on;
    this.updateTimer();
    if (!changed) return;
    if (on) this.takeBackPending();
    else this.replayHeldBack(pausedFor);
  }

  dispose(): void {
    this.disposed = true;
    this.schedules.clear();
    this.updateTimer();
  }

  // Hands every beat due before the horizon to the voices, each at its own
  // time on the audio clock. Of the beats already past (the page's thread
  // stalled longer than a beat), only the latest sounds, now: the others
  // would pile up into one loud burst. A schedule or voice that fails is
  // reported once and costs only its own beats.
  tick(): void {
    if (this.isPaused) return;
    const now = this.out.now();
    const horizon = now + LOOK_AHEAD;
    for (const [schedule, tone] of this.schedules) {
      try {
        this.dropBegun(schedule, now);
        const decay = ringDecay(schedule.beat_duration);
        const beats = schedule.beats_until(horizon);
        let first = 0;
        while (first + 3 < beats.length && beats[first + 2]! < now) first += 2;
        for (let i = first; i + 1 < beats.length; i += 2) {
          const time = beats[i]!;
          if (!Number.isFinite(time)) continue;
          const silent = this.silentAt?.(time, schedule) ?? false;
          this.counted?.(schedule, time, !silent);
          if (!silent) this.handOn(schedule, time, beats[i + 1]! > 0.5, tone, decay);
        }
      } catch (error) {
        this.reportFailure(error);
      }
    }
    this.out.handedOut?.();
  }

  // The timer runs only while there is something to schedule: a stage at
  // rest, or paused, wakes the page's thread for nothing.
  private updateTimer(): void {
    const needed = this.useTimer && !this.disposed && !this.isPaused && this.schedules.size > 0;
    if (needed && this.tickTimer === null) {
      this.tickTimer = setInterval(() => this.tick(), TICK_MS);
    } else if (!needed && this.tickTimer !== null) {
      clearInterval(this.tickTimer);
      this.tickTimer = null;
    }
  }

  private handOn(
    schedule: BeatSchedule,
    time: number,
    accented: boolean,
    tone: ToneRecord,
    decay: number,
  ): void {
    const bus = this.out.bus(schedule);
    let list = this.pending.get(schedule);
    if (!list) this.pending.set(schedule, (list = []));
    list.push({ time, accented, decay, bus });
    this.out.click(time, accented, tone, decay, bus);
    this.lastRing = Math.max(this.lastRing, time + ringLength(tone.material, decay));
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
    const now = this.out.now();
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
      const tone = this.schedules.get(schedule);
      if (!tone) continue;
      try {
        // Asked again at its new time: a count-in may silence it there.
        for (const beat of list) {
          const time = beat.time + pausedFor;
          if (this.silentAt?.(time, schedule)) continue;
          this.handOn(schedule, time, beat.accented, tone, beat.decay);
        }
      } catch (error) {
        this.reportFailure(error);
      }
    }
    this.out.handedOut?.();
  }

  private reportFailure(error: unknown): void {
    if (this.failureReported) return;
    this.failureReported = true;
    console.error('a beat could not be played', error);
  }
}
