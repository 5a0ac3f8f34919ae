// Random silence: bars (or beats) left out by chance, so that the player
// keeps time through gaps they cannot see coming. Each bar of the lead, or
// with `each` each ball's own bar, is drawn once, as the engine hands out
// its first beat, and every beat in it follows that draw: a silent stretch
// is always whole bars (or beats). The chance moves in a straight line from
// `chance` to `to` over so many minutes of sound, counted while a ball
// swings on a running stage.
//
// The draw comes from an unpredictable source in the app (the platform's
// cryptographic one); tests hand in their own.
import type { BeatSchedule } from '../audio/types';
import type { Ball } from '../scene/ball';
import type { SceneModel } from '../scene/model';
import { loadMute, saveMute, sanitizeMute, type MuteSettings, type MuteUnit } from '../storage';
import type { Playback } from './playback';

// A beat computed exactly on a bar line may land a hair before it; it still
// opens that bar (a millionth of a beat is far below a sample).
const UNIT_TOLERANCE = 1e-6;
// Draws kept behind the latest, per schedule: the picture, which runs
// behind the sound by the output's wait, still asks for them.
const KEEP_BEHIND = 32;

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

/** A draw in [0, 1) that nobody listening can foresee. */
export function unpredictable(): number {
  const c = globalThis.crypto;
  if (c?.getRandomValues) return c.getRandomValues(new Uint32Array(1))[0]! / 2 ** 32;
  return Math.random();
}

export interface RandomSilenceOptions {
  measure(): number;
  /** A draw in [0, 1); `unpredictable` unless a test hands in its own. */
  random?: () => number;
}

type Schedule = NonNullable<Ball['play']['schedule']>;

export class RandomSilence {
  #settings: MuteSettings = loadMute();
  // The draws of each beat clock's bars (or beats): true is silent.
  #draws = new WeakMap<Schedule, Map<number, boolean>>();
  // Seconds of sound before the current run, and when that run began.
  #sounded = 0;
  #runStart: number | null = null;
  readonly #random: () => number;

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
    const m = this.#settings;
    if (!m.on) return false;
    const clock = this.#clockOf(schedule);
    if (!clock) return false;
    const index = unitIndex(clock.phase_at(time), m.unit, this.options.measure());
    let draws = this.#draws.get(clock);
    if (!draws) this.#draws.set(clock, (draws = new Map()));
    let silent = draws.get(index);
    if (silent === undefined) {
      silent = this.#random() * 100 < chanceAt(m, this.soundedAt(time));
      draws.set(index, silent);
      for (const k of draws.keys()) if (k < index - KEEP_BEHIND) draws.delete(k);
    }
    return silent;
  }

  /** With `hide`: the ball is drawn dim at time t, its bar or beat there drawn silent. */
  dimmedAt(ball: Ball, t: number): boolean {
    const m = this.#settings;
    if (!m.on || !m.hide || !ball.play.sounding || !ball.play.schedule) return false;
    const clock = this.#clockOf(ball.play.schedule);
    if (!clock) return false;
    const index = unitIndex(clock.phase_at(t), m.unit, this.options.measure());
    return this.#draws.get(clock)?.get(index) === true;
  }

  // The beat clock whose bars a beat of `schedule` is drawn on: its own
  // ball's with `each`, else the lead's.
  #clockOf(schedule: BeatSchedule): Schedule | null {
    if (this.#settings.each) {
      const ball = this.scene.balls.find((b) => b.play.schedule === schedule);
      return ball?.play.schedule ?? null;
    }
    return this.scene.lead()?.play.schedule ?? null;
  }
}
