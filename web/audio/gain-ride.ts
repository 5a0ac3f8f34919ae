// The riding gain: turns the whole sound down, ahead of time, where balls
// striking together would pass the limiter's knee.
//
// The limiter's bend (limiter.ts), applied sample by sample, reshapes every
// crest above its knee, and the harmonics of those reshaped crests are
// faint broadband ticks above 8 kHz after loud strikes that overlap. A gain
// that follows the sound as it comes (an audio worklet) moved the first
// beats after the device woke off their grid in WebKitGTK. But every note
// is known before it sounds: its time, and from its envelope a level it
// never passes (crest.ts). So the ride adds up the notes' crests on a grid
// of RIDE_STEP, and writes a gain curve onto an AudioParam that is already
// down when a loud sum arrives and comes back as the notes fade, keeping
// the sum's crests at or under the knee. The curve has a point on every
// step where it is not at 1 and is straight between them: it follows from
// the notes alone, not from the order they came in, so an export rendered
// in pieces is ridden as one render is. Nothing is measured and nothing
// delayed; the bend stays behind it for what no plan foresaw (a beat that
// had to sound at once).
//
// One ball alone is never turned down: its own beats, tails and chord
// notes together peak below BALL_CREST, so a ball's crest is capped there,
// under the knee; sums of crests are conservative (as if every crest came
// at once), and the cap keeps them from turning down a chord for its own
// notes or a beat for the tail of the ball's last one.
import { crestAt, type NoteCrest } from './crest';
import { LIMIT_KNEE } from './limiter';

/** The grid on which crests are added up and the gain's curve has its points, in seconds. */
export const RIDE_STEP = 0.005;
/** How far ahead of a note the curve may start to turn down for it: its step and the one before. */
export const RIDE_LEAD = 2 * RIDE_STEP;
// The gain comes back up at most this fast once the loud sum is past: a
// strike's decay keeps its shape under the ride instead of being held
// level at the knee while the gain follows the fade (a swell of the notes
// ringing under it, which a listener, or the strike finder, takes for a
// new onset). A 2 dB dip takes 0.1 s to give back.
export const RELEASE_DB_PER_SECOND = 20;
const RISE = 10 ** ((RELEASE_DB_PER_SECOND * RIDE_STEP) / 20);
/** The ridden sum's crests stay at or under this level: the bend's knee. */
export const RIDE_LEVEL = LIMIT_KNEE;
// The ride turns the sound down by at most 6 dB, and the bend takes what
// is left. Its sums are bounds (every crest as if all peaked at once): for
// many balls on different notes they stand far above the sound itself, and
// followed all the way they turned twelve Organ balls on twelve notes 1.8
// dB below one ball alone in the real app. Two or three loud balls
// together, where the ticks were heard, need less than this.
export const RIDE_FLOOR = 0.5;
// A ball's crest is capped at the level every single ball stays under (the
// loudest, an accented bell alone, peaks at 0.68).
export const BALL_CREST = 0.7;
// Sums this close to the ridden level count as at it: the rounding of
// adding and taking back crests.
const EPSILON = 1e-9;

/** The part of an AudioParam the ride writes to. */
export interface RideParam {
  cancelScheduledValues(time: number): unknown;
  linearRampToValueAtTime(value: number, time: number): unknown;
}

// The crests of one beat, per grid step from `first`.
interface RiddenBeat {
  ball: object;
  first: number;
  levels: Float64Array;
}

// Grid-indexed numbers from `base` on, 0 where never set.
class GridRow {
  base = 0;
  values: number[] = [];
  get(k: number): number {
    return this.values[k - this.base] ?? 0;
  }
  add(k: number, x: number): void {
    if (this.values.length === 0) this.base = k;
    if (k < this.base) {
      this.values.unshift(...new Array<number>(this.base - k).fill(0));
      this.base = k;
    }
    const i = k - this.base;
    while (this.values.length <= i) this.values.push(0);
    const sum = this.values[i]! + x;
    this.values[i] = Math.abs(sum) < EPSILON ? 0 : sum;
  }
  get end(): number {
    return this.base + this.values.length;
  }
  set(k: number, x: number): void {
    this.add(k, x - this.get(k));
  }
  // Drops every value from step k on.
  truncate(k: number): void {
    if (k <= this.base) this.values.length = 0;
    else if (k - this.base < this.values.length) this.values.length = k - this.base;
  }
  forgetBefore(k: number): void {
    if (k <= this.base) return;
    this.values.splice(0, k - this.base);
    this.base = k;
  }
}

export class GainRide {
  // Per ball, the sum of its beats' crests; and over balls, the sum of
  // their capped crests, which the gain keeps under RIDE_LEVEL.
  private readonly balls = new Map<object, GridRow>();
  private readonly total = new GridRow();
  // The curve laid, as what it takes off 1 at each step's point.
  private readonly dips = new GridRow();
  private readonly beats = new Map<object, RiddenBeat[]>();
  // The grid steps that have a point written, ascending.
  private written: number[] = [];
  // The first step whose allowed gain changed since the curve was written.
  private dirtyFrom = Infinity;

  /**
   * `scale`: the gain between the notes and the ride (the master level);
   * `origin`: where the param's clock stands on the grid's (an export's
   * piece starts later on the export's clock).
   */
  constructor(
    private readonly param: RideParam,
    private readonly scale: number,
    private readonly origin = 0,
  ) {}

  /** The notes of one beat of `ball`, kept under `owner` for `withdraw`; laid out by `write`. */
  expect(owner: object, ball: object, crests: readonly NoteCrest[], now: number): void {
    if (crests.length === 0) return;
    this.forget(now);
    const first = this.step(Math.min(...crests.map((c) => c.start)));
    const end = Math.ceil((Math.max(...crests.map((c) => c.stopAt)) + this.origin) / RIDE_STEP);
    const levels = new Float64Array(Math.max(0, end - first));
    for (let i = 0; i < levels.length; i++) {
      const from = this.timeOf(first + i);
      let sum = 0;
      for (const c of crests) {
        if (from + RIDE_STEP > c.start) sum += crestAt(c, Math.max(from, c.start));
      }
      levels[i] = sum * this.scale;
    }
    const beat = { ball, first, levels };
    let list = this.beats.get(owner);
    if (!list) this.beats.set(owner, (list = []));
    list.push(beat);
    this.change([beat], 1);
  }

  /** Takes back the notes kept under `owner` (a beat taken back before it sounds); laid out by `write`. */
  withdraw(owner: object): void {
    const list = this.beats.get(owner);
    if (!list) return;
    this.beats.delete(owner);
    this.change(list, -1);
  }

  /**
   * The gain the curve may hold over grid step k: what keeps the sum there
   * under RIDE_LEVEL, but never under RIDE_FLOOR.
   */
  allowed(k: number): number {
    const e = this.total.get(k);
    return e > RIDE_LEVEL + EPSILON ? Math.max(RIDE_FLOOR, RIDE_LEVEL / e) : 1;
  }

  /**
   * Lays the curve anew from the first step changed (not before `now`) to
   * where it is back at 1 for good. Each point is within what the steps on
   * both sides allow, so the straight piece between two points is within
   * what the step between them allows.
   */
  write(now: number): void {
    if (this.dirtyFrom === Infinity) return;
    const start = Math.max(this.dirtyFrom, this.step(now) + 1);
    this.dirtyFrom = Infinity;
    let kept = this.written.length;
    while (kept > 0 && this.written[kept - 1]! >= start) kept--;
    const last = kept > 0 ? this.written[kept - 1]! : null;
    this.written.length = kept;
    this.param.cancelScheduledValues(Math.max(0, this.timeOf(start)));
    // The points from `start` on; those before it stay as they were laid.
    this.dips.truncate(start);
    let previous = this.point(start - 1);
    let end = start;
    for (let k = start; k <= this.total.end || previous < 1; k++) {
      previous = Math.min(this.allowed(k - 1), this.allowed(k), previous * RISE);
      this.dips.set(k, 1 - previous);
      end = k + 1;
    }
    if (last !== start - 1 && this.pointed(start - 1)) this.put(start - 1);
    for (let k = start; k <= end; k++) if (this.pointed(k)) this.put(k);
  }

  private step(t: number): number {
    return Math.floor((t + this.origin) / RIDE_STEP);
  }

  private timeOf(k: number): number {
    return k * RIDE_STEP - this.origin;
  }

  // The value of the curve's point at the start of step k: within what
  // the steps on both sides allow, and risen from the point before by at
  // most RISE.
  private point(k: number): number {
    return 1 - this.dips.get(k);
  }

  // Whether step k has a point: where the curve is not at 1 there or on
  // either side.
  private pointed(k: number): boolean {
    return this.point(k - 1) < 1 || this.point(k) < 1 || this.point(k + 1) < 1;
  }

  private put(k: number): void {
    this.param.linearRampToValueAtTime(this.point(k), Math.max(0, this.timeOf(k)));
    this.written.push(k);
  }

  private change(beats: readonly RiddenBeat[], sign: 1 | -1): void {
    for (const beat of beats) {
      let row = this.balls.get(beat.ball);
      if (!row) this.balls.set(beat.ball, (row = new GridRow()));
      for (let i = 0; i < beat.levels.length; i++) {
        const k = beat.first + i;
        const allowed = this.allowed(k);
        const before = Math.min(BALL_CREST, row.get(k));
        row.add(k, sign * beat.levels[i]!);
        this.total.add(k, Math.min(BALL_CREST, row.get(k)) - before);
        if (this.allowed(k) !== allowed) this.dirtyFrom = Math.min(this.dirtyFrom, k);
      }
    }
  }

  // Steps wholly past are dropped, with the beats that have ended; the last
  // point written before now stays, as the start of the piece running.
  private forget(now: number): void {
    const past = this.step(now) - 2;
    for (const [owner, list] of this.beats)
      if (list.every((beat) => beat.first + beat.levels.length <= past)) this.beats.delete(owner);
    for (const [ball, row] of this.balls) {
      row.forgetBefore(past);
      if (row.values.every((x) => x === 0)) this.balls.delete(ball);
    }
    this.total.forgetBefore(past);
    this.dips.forgetBefore(past);
    let drop = 0;
    while (drop + 1 < this.written.length && this.written[drop + 1]! <= past) drop++;
    if (drop > 0) this.written.splice(0, drop);
  }
}
