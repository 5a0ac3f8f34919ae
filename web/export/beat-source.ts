// The beats of an export: the scene played by the stage's own owners (the
// scene model, playback, practice and the count-in) on a clock of the
// export's, through the same look-ahead scheduler as live sound, but into a
// list instead of the voices. Nothing here sounds; the renderer plays the
// list piece by piece. A beat taken back (a trainer's step lays its grid
// anew) leaves the list as it leaves the voices live.
import { seededRandom } from '../audio/random-source';
import { ringLength } from '../audio/rest-sleep';
import { Scheduler, TICK_MS, type BeatBus } from '../audio/scheduler';
import type { AccentMode, BeatSchedule, ToneRecord } from '../audio/types';
import { CountIn } from '../playback/count-in';
import { Playback } from '../playback/playback';
import { Practice } from '../playback/practice';
import { RandomSilence } from '../playback/random-silence';
import { RoutineRunner } from '../playback/routine-runner';
import type { Ball } from '../scene/ball';
import { SceneModel, type SceneSettings } from '../scene/model';
import type { StageLayout } from '../stage/types';
import type { Routine, SceneBall, Scheme } from '../storage';

const TICK = TICK_MS / 1000;
// Past its ring a voice plays a little longer before its nodes stop; the
// count's own voice rings well within this too.
const RING_MARGIN = 0.5;

/** One beat handed to the voices, on the export's clock. */
export interface ExportBeat {
  time: number;
  accented: boolean;
  tone: ToneRecord;
  decay: number;
  // Its ball's schedule: the riding gain never turns a ball down for its own beats.
  ball: object;
}

class ListedBeat implements BeatBus {
  beat: ExportBeat | null = null;
  taken = false;
  constructor(readonly ball: object) {}
  disconnect(): void {
    this.taken = true;
  }
}

export interface BeatSourceOptions {
  balls: readonly SceneBall[];
  layout: StageLayout;
  settings: SceneSettings;
  accent: AccentMode;
  measure: number;
  /** Bars counted in before the scene; 0 for none. */
  countInBars: number;
  /** Whether practice (the trainer, silent bars and random silence, as the user set them) plays along. */
  practice: boolean;
  /** Where random silence draws from: the same seed, the same silent bars. */
  seed?: number;
  /** A routine instead of `balls`: its items in order, once through, with the schemes it names. */
  routine?: { routine: Routine; schemes: readonly Scheme[] };
}

export class BeatSource {
  readonly accent: AccentMode;
  #now = 0;
  readonly #listed: ListedBeat[] = [];
  readonly #scheduler: Scheduler<ListedBeat>;
  readonly #scene: SceneModel;
  readonly #playback: Playback;
  readonly #practice: Practice | null;
  readonly #randomSilence: RandomSilence | null;
  readonly #routines: RoutineRunner | null;
  readonly #countIn: CountIn;
  // Where a routine's last item ended, once it has.
  #routineEnd: number | null = null;
  #lead: BeatSchedule | null = null;
  // The lead's beats handed out so far, silent ones too, in order.
  #leadTimes: number[] = [];
  // Beats handed out while the balls start, before the lead is known.
  #early: [BeatSchedule, number][] | null = [];
  /** Where the scene's own beats start: the first beat after the count-in. */
  readonly start: number;

  constructor(options: BeatSourceOptions) {
    this.accent = options.accent;
    const clock = { now: (): number => this.#now };
    this.#scheduler = new Scheduler<ListedBeat>(
      {
        now: clock.now,
        bus: (schedule) => new ListedBeat(schedule),
        click: (time, accented, tone, decay, out) => {
          out.beat = { time, accented, tone, decay, ball: out.ball };
          this.#listed.push(out);
        },
      },
      {
        startTimer: false,
        silentAt: (time, schedule) =>
          !this.#countIn.owns(schedule) &&
          (this.#countIn.silentAt(time, schedule) ||
            (this.#practice?.silentAt(time) ?? false) ||
            (this.#randomSilence?.silentAt(time, schedule) ?? false) ||
            (this.#routines?.silentAt(time, schedule) ?? false)),
        counted: (schedule, time) => {
          if (this.#early) this.#early.push([schedule, time]);
          else if (schedule === this.#lead) this.#leadTimes.push(time);
        },
      },
    );
    const scheduler = this.#scheduler;
    const audio = {
      now: clock.now,
      register: (s: BeatSchedule, tone: ToneRecord) => scheduler.register(s, tone),
      unregister: (s: BeatSchedule) => scheduler.unregister(s),
      setTone: (s: BeatSchedule, tone: ToneRecord) => scheduler.setTone(s, tone),
      setPaused: (on: boolean, pausedFor?: number) => scheduler.setPaused(on, pausedFor),
      resume: () => Promise.resolve(),
      tick: () => scheduler.tick(),
      takeBack: (s: BeatSchedule, from: number) => {
        scheduler.takeBack(s, from);
        if (s === this.#lead) this.#leadTimes = this.#leadTimes.filter((t) => t < from);
      },
    };
    const measure = (): number => options.measure;
    this.#scene = new SceneModel(options.layout, options.settings);
    this.#playback = new Playback(audio, this.#scene, { measure });
    this.#scene.ready = true;
    this.#practice = options.practice
      ? new Practice(this.#scene, this.#playback, { startTimer: false, measure })
      : null;
    this.#randomSilence = options.practice
      ? new RandomSilence(this.#scene, this.#playback, {
          measure,
          random: seededRandom(options.seed ?? 0),
        })
      : null;
    this.#countIn = new CountIn(this.#scene, this.#playback, audio, {
      measure,
      startTimer: false,
      bars: options.countInBars,
    });
    const routine = options.routine;
    if (routine) {
      const once = { ...routine.routine, loop: false };
      this.#routines = new RoutineRunner(this.#scene, this.#playback, this.#countIn, {
        routines: () => [once],
        schemes: () => routine.schemes,
        measure,
        startTimer: false,
      });
      this.#routines.events.on('ended', ({ at }) => (this.#routineEnd = at));
      if (!this.#routines.start(once.name)) throw new RangeError('the routine has nothing to play');
    } else {
      this.#routines = null;
      const placed = this.#scene.replace(options.balls);
      const playing = placed.filter((b) => b.music.playing);
      this.#countIn.startAll(playing.length > 0 ? playing : placed);
    }
    const lead = this.#scene.lead();
    this.#lead = lead?.play.schedule ?? null;
    this.#leadTimes = this.#early!.filter(([s]) => s === this.#lead).map(([, t]) => t);
    this.#early = null;
    this.start = this.#countIn.plan?.end ?? firstBeat(lead);
    scheduler.tick();
  }

  /** The lead's beat length at the start, in seconds. */
  get leadBeatSeconds(): number {
    return this.#lead?.beat_duration ?? 1;
  }

  get now(): number {
    return this.#now;
  }

  /** Where a routine's last item ended (the first beat after its last bar), once it has; else null. */
  get routineEnd(): number | null {
    return this.#routineEnd;
  }

  /** The time of the lead's n-th beat from its first (0), once handed out. */
  leadBeat(n: number): number | null {
    const first = this.#leadTimes.findIndex((t) => t >= this.start - 1e-6);
    if (first < 0) return null;
    return this.#leadTimes[first + n] ?? null;
  }

  /**
   * Runs the clock on to `t`, as the engine's timer and practice's would
   * run live: every beat before `t` is then in the list for good.
   */
  runTo(t: number): void {
    while (this.#now < t) {
      this.#now = Math.min(this.#now + TICK, t);
      this.#practice?.poll();
      this.#routines?.poll();
      this.#countIn.poll();
      this.#scheduler.tick();
    }
  }

  /**
   * The beats that sound in [from, to), and those before that still ring
   * into it, in time order. The clock must have run past `to`.
   */
  beatsFor(from: number, to: number): ExportBeat[] {
    const out: ExportBeat[] = [];
    for (const listed of this.#listed) {
      const b = listed.beat;
      if (listed.taken || !b || b.time >= to) continue;
      if (b.time + ringLength(b.tone.material, b.decay) + RING_MARGIN > from) out.push(b);
    }
    return out.sort((a, b) => a.time - b.time);
  }

  /** Lets go of the beats that have stopped ringing by `t`. */
  forget(t: number): void {
    let kept = 0;
    for (const listed of this.#listed) {
      const b = listed.beat;
      const done =
        listed.taken || !b || b.time + ringLength(b.tone.material, b.decay) + RING_MARGIN <= t;
      if (!done) this.#listed[kept++] = listed;
    }
    this.#listed.length = kept;
  }

  /** Releases the core's objects of every ball. */
  dispose(): void {
    this.#routines?.stop();
    this.#countIn.stop();
    this.#practice?.dispose();
    this.#scene.replace([]);
    this.#scheduler.dispose();
  }
}

function firstBeat(lead: Ball | null): number {
  const schedule = lead?.play.schedule;
  return schedule ? schedule.beat_time(0) : 0;
}
