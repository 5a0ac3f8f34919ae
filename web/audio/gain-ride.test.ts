import { describe, expect, test } from 'vitest';
import { crestAt, type NoteCrest } from './crest';
import {
  GainRide,
  RELEASE_DB_PER_SECOND,
  RIDE_FLOOR,
  RIDE_LEVEL,
  RIDE_STEP,
  type RideParam,
} from './gain-ride';
import { QUIET } from './voice-plans';

const MASTER = 0.8;

// An AudioParam's automation as the ride uses it: ramps to values at
// times, straight from the event before (from 1 at time 0 for the first).
class FakeParam implements RideParam {
  events: { time: number; value: number }[] = [];
  cancels: number[] = [];
  cancelScheduledValues(time: number): void {
    this.cancels.push(time);
    this.events = this.events.filter((e) => e.time < time);
  }
  linearRampToValueAtTime(value: number, time: number): void {
    this.events.push({ time, value });
    this.events.sort((a, b) => a.time - b.time);
  }
  at(t: number): number {
    let before = { time: 0, value: 1 };
    for (const e of this.events) {
      if (e.time >= t) {
        const f = e.time > before.time ? (t - before.time) / (e.time - before.time) : 1;
        return before.value + (e.value - before.value) * f;
      }
      before = e;
    }
    return before.value;
  }
}

// A bell-like note: `peak` held for 50 ms, faded over a second.
function note(start: number, peak: number): NoteCrest {
  return {
    start,
    peak,
    holdUntil: start + 0.05,
    quiet: QUIET,
    quietAt: start + 1,
    stopAt: start + 1.05,
  };
}

// The loudest the sum of the notes can be at t once ridden.
function ridden(param: FakeParam, notes: readonly NoteCrest[], t: number): number {
  const sounding = notes.filter((c) => c.start <= t);
  return param.at(t) * MASTER * sounding.reduce((sum, c) => sum + crestAt(c, t), 0);
}

// A ride whose curve is laid after every beat, as outside a tick.
function setUp(origin = 0) {
  const param = new FakeParam();
  const ride = new GainRide(param, MASTER, origin);
  return {
    param,
    ride: {
      expect(owner: object, ball: object, crests: NoteCrest[], now: number) {
        ride.expect(owner, ball, crests, now);
        ride.write(now);
      },
      withdraw(owner: object, now: number) {
        ride.withdraw(owner);
        ride.write(now);
      },
    },
  };
}

describe('the riding gain', () => {
  test('a ball alone is never turned down: its chord, its own tails, its next beats', () => {
    const { param, ride } = setUp();
    const ball = {};
    // A three-note chord whose crests add up to 1.44 (1.15 after the
    // master), every 0.4 s, each beat ringing into the next ones.
    for (let k = 0; k < 5; k++) {
      const t = 1 + 0.4 * k;
      ride.expect({}, ball, [note(t, 0.48), note(t, 0.48), note(t, 0.48)], t - 0.08);
    }
    expect(param.events).toEqual([]);
  });

  test('balls striking together: down before the strike, back to 1 as they fade, never a step', () => {
    const { param, ride } = setUp();
    const notes = [note(1.0012, 0.85), note(1.0012, 0.85), note(1.04, 0.6)];
    ride.expect({}, {}, [notes[0]!], 0.9);
    ride.expect({}, {}, [notes[1]!], 0.9);
    ride.expect({}, {}, [notes[2]!], 0.95);
    expect(param.cancels.every((t, i) => t > [0.9, 0.95][i]!)).toBe(true);
    // The same beats in another order, laid in one go on a clock that
    // starts later: the same curve, as an export's piece has it.
    const late = setUp(0.3);
    const one = new GainRide(late.param, MASTER, 0.3);
    for (const c of [notes[2]!, notes[0]!, notes[1]!])
      one.expect(
        {},
        {},
        [
          {
            ...c,
            start: c.start - 0.3,
            holdUntil: c.holdUntil - 0.3,
            quietAt: c.quietAt - 0.3,
            stopAt: c.stopAt - 0.3,
          },
        ],
        0,
      );
    one.write(0);
    for (let t = 0.3; t < 3; t += 0.0007)
      expect(late.param.at(t - 0.3)).toBeCloseTo(param.at(t), 12);
    let previous = 1;
    let lowest = 1;
    for (let t = 0; t < 3; t += 1 / 48000) {
      // The crests' sum held at the knee, at every sample, unless the gain
      // is down as far as it goes (the bend takes the rest).
      const g = param.at(t);
      lowest = Math.min(lowest, g);
      if (g > RIDE_FLOOR + 1e-9) {
        expect(ridden(param, notes, t)).toBeLessThanOrEqual(RIDE_LEVEL + 1e-9);
      }
      // No gain step a listener could hear as a click: at most a change
      // of one step's whole dip over a step, spread over its samples.
      expect(Math.abs(g - previous)).toBeLessThan(1 / (RIDE_STEP * 48000));
      // Given back slowly, so that the strikes' fade keeps its shape (1%
      // over the rate: straight pieces between points a step apart).
      expect(20 * Math.log10(g / previous)).toBeLessThan((1.01 * RELEASE_DB_PER_SECOND) / 48000);
      previous = g;
    }
    // Three loud notes at once need more than 6 dB: the gain stops there.
    expect(lowest).toBeCloseTo(RIDE_FLOOR, 12);
    // The dip is laid over the step before the strike's own: some 5 to 10
    // ms of the sound before it, whole when the strike comes.
    const stepStart = Math.floor(1.0012 / RIDE_STEP) * RIDE_STEP;
    expect(param.at(stepStart - RIDE_STEP)).toBe(1);
    expect(param.at(1.0012)).toBeCloseTo(RIDE_LEVEL / (2 * 0.85 * MASTER), 6);
    // Back at exactly 1 once the notes are quiet enough together.
    const back = param.events.at(-1)!;
    expect(back.value).toBe(1);
    expect(back.time).toBeLessThan(2.4);
    expect(param.at(2.4)).toBe(1);
  });

  test('a beat taken back before it sounds takes its dip with it', () => {
    const { param, ride } = setUp();
    const owner = {};
    ride.expect({}, {}, [note(1, 0.85)], 0.9);
    ride.expect(owner, {}, [note(1, 0.85)], 0.9);
    expect(param.at(1.01)).toBeLessThan(1);
    ride.withdraw(owner, 0.95);
    for (let t = 0.95; t < 3; t += 0.001) expect(param.at(t)).toBe(1);
  });

  test('a note that sounds at once is ridden from the next step on, the limiter catching its start', () => {
    const { param, ride } = setUp();
    ride.expect({}, {}, [note(1.2, 0.85)], 1.1);
    expect(param.events).toEqual([]);
    ride.expect({}, {}, [note(1.2, 0.85)], 1.2);
    expect(Math.min(...param.cancels)).toBeGreaterThan(1.2);
    expect(param.at(1.2 + 2 * RIDE_STEP)).toBeLessThan(1);
  });
});
