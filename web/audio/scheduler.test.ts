// The scheduler against a hand-moved audio clock and schedules of evenly
// spaced beats: which beats it hands to the voices, which a pause takes
// back and plays again, and what a failing schedule costs.
import { afterEach, describe, expect, test, vi } from 'vitest';
import { LOOK_AHEAD, Scheduler, TICK_MS, type SchedulerOptions } from './scheduler';
import type { BeatSchedule, ToneRecord } from './types';

const TONE: ToneRecord = { material: 0, fundamental: 440, intervals: [0] };

// Beats every `period` seconds from `first`, each handed out once, as the
// core's beat clock does; every fourth accented. Periods in the tests are
// powers of two, so the beat times are exact.
function evenBeats(period: number, first = 0): BeatSchedule {
  let next = 0;
  return {
    beat_duration: period,
    beats_until(t: number) {
      const out: number[] = [];
      for (; first + next * period < t; next++)
        out.push(first + next * period, next % 4 === 0 ? 1 : 0);
      return out;
    },
  };
}

interface Bus {
  cut: boolean;
  disconnect(): void;
}

// A scheduler whose clock the test sets; every beat handed to the voices is
// kept with the bus it went to.
function rig(options: SchedulerOptions = {}) {
  const clock = { now: 0 };
  const played: { time: number; accented: boolean; bus: Bus }[] = [];
  const scheduler = new Scheduler<Bus>(
    {
      now: () => clock.now,
      bus: () => ({
        cut: false,
        disconnect() {
          this.cut = true;
        },
      }),
      click: (time, accented, _tone, _decay, bus) => played.push({ time, accented, bus }),
    },
    { startTimer: false, ...options },
  );
  // Ticks as the timer would, every 25 ms of audio time, up to `until`.
  const run = (until: number): void => {
    for (; clock.now <= until + 1e-9; clock.now += TICK_MS / 1000) scheduler.tick();
  };
  return { clock, played, scheduler, run, times: () => played.map((p) => p.time) };
}

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('practice silence', () => {
  test.each<[string, ((time: number) => boolean) | undefined, number[]]>([
    ['without it, every beat', undefined, [0, 0.5, 1, 1.5, 2, 2.5, 3]],
    ['a silent second passes over exactly its beats', (t) => t >= 1 && t < 2, [0, 0.5, 2, 2.5, 3]],
    ['a single silent beat', (t) => t === 1.5, [0, 0.5, 1, 2, 2.5, 3]],
    ['all silent', () => true, []],
  ])('%s', (_name, silentAt, expected) => {
    // Every beat is still counted, the silent ones as not sounding: a
    // player's strikes in a silent bar are scored against them.
    const counted: { time: number; sounding: boolean }[] = [];
    const { scheduler, run, times } = rig({
      silentAt,
      counted: (_s, time, sounding) => counted.push({ time, sounding }),
    });
    scheduler.register(evenBeats(0.5), TONE);
    run(3);
    expect(times()).toEqual(expected);
    expect(counted.map((c) => c.time)).toEqual([0, 0.5, 1, 1.5, 2, 2.5, 3]);
    expect(counted.filter((c) => c.sounding).map((c) => c.time)).toEqual(expected);
  });

  test('is asked only as beats are handed out, so it may be made after the scheduler', () => {
    let practice: { silentAt(time: number): boolean } | null = null;
    const { scheduler, run, times } = rig({ silentAt: (t) => practice!.silentAt(t) });
    scheduler.register(evenBeats(0.5, 0.5), TONE);
    practice = { silentAt: (t) => t === 1 };
    run(1.5);
    expect(times()).toEqual([0.5, 1.5]);
  });
});

test('a beat is handed out once it is within the look-ahead, only once, with its accent', () => {
  const { clock, played, scheduler } = rig();
  scheduler.register(evenBeats(1, 1), TONE);
  clock.now = 0.875;
  scheduler.tick();
  expect(played).toEqual([]);
  clock.now = 1 - LOOK_AHEAD / 2;
  scheduler.tick();
  scheduler.tick();
  expect(played.map((p) => [p.time, p.accented])).toEqual([[1, true]]);
  clock.now = 2 - LOOK_AHEAD / 2;
  scheduler.tick();
  expect(played.map((p) => [p.time, p.accented])).toEqual([
    [1, true],
    [2, false],
  ]);
});

test('after a stall longer than a beat, of the beats past only the latest sounds', () => {
  const { clock, scheduler, times } = rig();
  scheduler.register(evenBeats(0.125), TONE);
  scheduler.tick();
  clock.now = 1.05;
  scheduler.tick();
  // 0 at the first tick; then 0.125 … 0.875 are dropped, 1 (past) and 1.125
  // (within the look-ahead) play.
  expect(times()).toEqual([0, 1, 1.125]);
});

describe('pause', () => {
  test('takes back the beats not begun and plays each once, shifted, on resuming', () => {
    const { clock, played, scheduler, run } = rig();
    scheduler.register(evenBeats(0.0625), TONE);
    run(0.5);
    const begun = played.filter((p) => p.time < clock.now);
    const waiting = played.filter((p) => p.time >= clock.now);
    expect(waiting.length).toBeGreaterThan(0);

    scheduler.setPaused(true);
    expect(begun.every((p) => !p.bus.cut)).toBe(true);
    expect(waiting.every((p) => p.bus.cut)).toBe(true);
    // Paused, nothing is handed out.
    const before = played.length;
    scheduler.tick();
    expect(played.length).toBe(before);

    scheduler.setPaused(false, 2);
    const replayed = played.slice(before);
    expect(replayed.map((p) => p.time)).toEqual(waiting.map((p) => p.time + 2));
    expect(replayed.every((p) => !p.bus.cut)).toBe(true);
    // Pausing twice, or resuming twice, changes nothing more.
    scheduler.setPaused(false, 2);
    expect(played.length).toBe(before + waiting.length);
  });

  test("a tempo change takes back only its schedule's beats from the time it names, paused or not", () => {
    const { clock, played, scheduler, run } = rig();
    const a = evenBeats(0.0625);
    const b = evenBeats(0.0625, 0.03125);
    scheduler.register(a, TONE);
    scheduler.register(b, TONE);
    run(0.5);
    const from = clock.now + 0.03;
    const ofA = played.slice(); // a's and b's, in the order given
    expect(scheduler.takeBack(a, from)).toBe(
      ofA.filter((p) => p.time >= from && (p.time / 0.0625) % 1 === 0).length,
    );
    for (const p of played) {
      const isA = (p.time / 0.0625) % 1 === 0;
      expect(p.bus.cut, `${p.time}`).toBe(isA && p.time >= from);
    }
    // Taken back while paused, a beat is not played again on resuming.
    scheduler.setPaused(true);
    const before = played.length;
    scheduler.takeBack(b, -Infinity);
    scheduler.setPaused(false, 1);
    expect(played.slice(before).every((p) => ((p.time - 1) / 0.0625) % 1 === 0)).toBe(true);
  });

  test('a schedule let go of while paused is not played again', () => {
    const { played, scheduler, run } = rig();
    const schedule = evenBeats(0.0625);
    scheduler.register(schedule, TONE);
    run(0.25);
    scheduler.setPaused(true);
    scheduler.unregister(schedule);
    const before = played.length;
    scheduler.setPaused(false, 1);
    expect(played.length).toBe(before);
  });
});

test('a failing schedule is reported once and costs only its own beats', () => {
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  const { scheduler, run, times } = rig();
  const broken: BeatSchedule = {
    beat_duration: 0.5,
    beats_until: () => {
      throw new Error('released');
    },
  };
  scheduler.register(broken, TONE);
  scheduler.register(evenBeats(0.5), TONE);
  run(1);
  expect(times()).toEqual([0, 0.5, 1]);
  expect(error).toHaveBeenCalledTimes(1);
});

test('the timer runs only while something is registered and the stage is not paused', () => {
  vi.useFakeTimers();
  const { scheduler, times } = rig({ startTimer: true });
  expect(scheduler.timer).toBeNull();
  const schedule = evenBeats(0.5);
  scheduler.register(schedule, TONE);
  expect(scheduler.timer).not.toBeNull();
  vi.advanceTimersByTime(TICK_MS);
  expect(times()).toEqual([0]);
  scheduler.setPaused(true);
  expect(scheduler.timer).toBeNull();
  scheduler.setPaused(false);
  expect(scheduler.timer).not.toBeNull();
  scheduler.unregister(schedule);
  expect(scheduler.timer).toBeNull();
  scheduler.register(schedule, TONE);
  scheduler.dispose();
  expect(scheduler.timer).toBeNull();
});
