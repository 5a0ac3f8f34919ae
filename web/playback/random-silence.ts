// Random silence: bars (or beats) left out by chance, so that the player
// keeps time through gaps they cannot see coming. Each bar of the lead, or
// with `each` each ball's own bar, is drawn once, as the engine hands out
// its first beat, and every beat in it follows that draw: a silent stretch
// is always whole bars (or beats). The chance moves in a straight line from
// `chance` to `to` over so many minutes of sound, counted while a ball
// swings on a running stage.
//
// The draw comes from an unpredictable source in the app (the platform's
// cryptographic one); tests and renders to a file hand in a seeded one.
import { unpredictable, type RandomSource } from '../audio/random-source';
import type { BeatSchedule } from '../audio/types';
import type { Ball } from '../scene/ball';
import { leadOf } from '../scene/lead';
import type { SceneModel } from '../scene/model';
import { loadMute, saveMute, sanitizeMute, type MuteSettings, type MuteUnit } from '../storage';
import type { Playback } from './playback';

// A beat computed exactly on a bar line may land a hair before it; it still
// opens that bar (a millionth of a beat is far below a sample).
const UNIT_TOLERANCE = 1e-6;
// Draws kept, per clock: the picture, which runs behind the sound by the
// output's wait, still asks for the latest of them.
const KEEP_DRAWS = 64;

/** The chance in per cent after `sounded` seconds of sound. */
export function chanceAt(m: MuteSettings, sounded: number): number {
  if (!(m.minutes > 0)) return m.chance;
  const f = Math.min(1, Math.max(0, sounded / (m.minutes * 60)));
  return m.chance + (m.to - m.chance) * f;
}

/** The bar or beat (0 the first) that phase `phase` of a beat clock falls in. */
export function unitIndex(phase: number, unit: MuteUnit, measure: number): number {
  const beat = phase + UNIT_TOLERANCE;
  return Math.floor(unit === 'bar' ? beat / measure : beat);
}

export interface RandomSilenceOptions {
  measure(): number;
  /** A draw in [0, 1); `unpredictable` unless a test or a render hands in `seededRandom(seed)`. */
  random?: RandomSource;
}

type Schedule = NonNullable<Ball['play']['schedule']>;

export class RandomSilence {
  #settings: MuteSettings = loadMute();
  // The draws of each ball's bars (or beats) by index, with `each`; true
  // is silent.
  #draws = new WeakMap<Schedule, Map<number, boolean>>();
  // The whole scene's, by the time its bar or beat begins: balls starting
  // together make one another the lead in turn, each on its own clock, and
  // their first bar is still one draw.
  #sceneDraws = new Map<number, boolean>();
  // Seconds of sound before the current run, and when that run began.
  #sounded = 0;
  #runStart: number | null = null;
  readonly #random: RandomSource;

  constructor(
    private readonly scene: SceneModel,
    private readonly playback: Playback,
    private readonly options: RandomSilenceOptions,
  ) {
    this.#random = options.random ?? unpredictable;
    playback.events.on('swinging', ({ swinging }) => {
      const now = playback.audio.now();
      if (swinging) this.#runStart ??= now;
      else if (this.#runStart !== null) {
        this.#sounded += Math.max(0, now - this.#runStart);
        this.#runStart = null;
      }
    });
    if (playback.swinging) this.#runStart = playback.audio.now();
  }

  get settings(): MuteSettings {
    return { ...this.#settings };
  }

  /** Changes and stores the settings; a new chance or ramp starts the ramp again. */
  set(change: Partial<MuteSettings>): void {
    const was = this.#settings;
    const next = sanitizeMute({ ...was, ...change });
    this.#settings = next;
    saveMute(next);
    const restart =
      (next.on && !was.on) ||
      next.chance !== was.chance ||
      next.to !== was.to ||
      next.minutes !== was.minutes ||
      next.unit !== was.unit ||
      next.each !== was.each;
    if (restart) {
      this.#draws = new WeakMap();
      this.#sceneDraws.clear();
      this.#sounded = 0;
      if (this.#runStart !== null) this.#runStart = this.playback.audio.now();
    }
  }

  /** Seconds of sound by time t (on the audio clock) since the ramp began. */
  soundedAt(t: number): number {
    const run = this.#runStart === null ? 0 : Math.max(0, t - this.#runStart);
    return this.#sounded + run;
  }

  /** For the audio engine: a beat of `schedule` at `time` falls in a silent bar or beat. */
  silentAt(time: number, schedule: BeatSchedule): boolean {
    if (!this.#settings.on) return false;
    const unit = this.#unitOf(schedule, time);
    if (!unit) return false;
    const { draws, key } = unit;
    let silent = draws.get(key);
    if (silent === undefined) {
      silent = this.#random() * 100 < chanceAt(this.#settings, this.soundedAt(time));
      draws.set(key, silent);
      if (draws.size > KEEP_DRAWS) draws.delete(draws.keys().next().value!);
    }
    return silent;
  }

  /** With `hide`: the ball is drawn dim at time t, its bar or beat there drawn silent. */
  dimmedAt(ball: Ball, t: number): boolean {
    const m = this.#settings;
    if (!m.on || !m.hide || !ball.play.sounding || !ball.play.schedule) return false;
    const unit = this.#unitOf(ball.play.schedule, t, false);
    return unit?.draws.get(unit.key) === true;
  }

  // Where the draw for a beat of `schedule` at `time` is kept: its own
  // ball's bar with `each`, else the lead's (the ball starting now counts
  // as sounding: its first beat is handed out as it starts).
  #unitOf(
    schedule: BeatSchedule,
    time: number,
    make = true,
  ): { draws: Map<number, boolean>; key: number } | null {
    const m = this.#settings;
    const measure = this.options.measure();
    const balls = this.scene.balls;
    if (m.each) {
      const clock = balls.find((b) => b.play.schedule === schedule)?.play.schedule;
      if (!clock) return null;
      let draws = this.#draws.get(clock);
      if (!draws) {
        draws = new Map();
        if (make) this.#draws.set(clock, draws);
      }
      return { draws, key: unitIndex(clock.phase_at(time), m.unit, measure) };
    }
    const lead = leadOf(
      balls,
      this.scene.selectedSeq,
      (b) => b.play.sounding || b.play.schedule === schedule,
      (b) => b.music.startOrder,
    );
    const clock = lead?.play.schedule;
    if (!clock) return null;
    const index = unitIndex(clock.phase_at(time), m.unit, measure);
    const begins = clock.beat_time(m.unit === 'bar' ? index * measure : index);
    // To a tenth of a millisecond: the same bar line computed by two clocks.
    return { draws: this.#sceneDraws, key: Math.round(begins * 1e4) };
  }
}
