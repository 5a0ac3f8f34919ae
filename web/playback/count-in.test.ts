import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  place,
  type TestStage,
} from '../../tests/support/stage-fixture';
import { COUNT_TONE, CountIn, countShownAt, planCount } from './count-in';

beforeAll(loadCoreForTests);

// Beat times agree with the core's to far below a sample (1/48000 s).
const SAME_TIME = 1e-9;

describe('the count as the core lays it', () => {
  test.each([
    // bpm, measure, bars, start
    [120, 4, 1, 10],
    [90, 3, 2, 0.06],
    [200, 7, 4, 1234.5],
  ])(
    '%d BPM in %d, %d bars: every count on the grid, the end one beat after the last',
    (bpm, measure, bars, start) => {
      const plan = planCount(bpm, measure, bars, start);
      expect(plan.strikes).toHaveLength(measure * bars);
      const beat = 60 / bpm;
      plan.strikes.forEach((t, k) =>
        expect(Math.abs(t - (start + k * beat))).toBeLessThan(SAME_TIME),
      );
      expect(Math.abs(plan.end - (start + measure * bars * beat))).toBeLessThan(SAME_TIME);
    },
  );

  test('the number shown is the count in its bar, nothing before or after', () => {
    const plan = planCount(120, 3, 2, 10);
    expect(countShownAt(plan, 9.99)).toBeNull();
    expect([10, 10.49, 10.5, 11, 11.6, 12.99].map((t) => countShownAt(plan, t))).toEqual([
      1, 1, 2, 3, 1, 3,
    ]);
    expect(countShownAt(plan, 13)).toBeNull();
  });
});

// A stage of 4 beats a bar (tempos as typed: not musical, whose scale would
// round them) and a count-in driven by hand.
function counting(bars: number): TestStage & { count: CountIn; shown: (number | null)[] } {
  const t = makeStage(1280, 720, defaultSettings());
  const count = new CountIn(t.scene, t.playback, t.audio, { measure: () => 4, startTimer: false });
  count.setBars(bars);
  const shown: (number | null)[] = [];
  count.events.on('shown', ({ count }) => shown.push(count));
  return { ...t, count, shown };
}

function runTo(t: TestStage & { count: CountIn }, until: number): void {
  while (t.audio.time < until - 1e-9) {
    t.audio.time += 0.025;
    t.audio.tick();
    t.count.poll();
  }
}

const countSchedule = (t: TestStage) =>
  [...t.audio.registry].find(([, tone]) => tone === COUNT_TONE)?.[0];

describe('a count-in before the stage sounds again', () => {
  test('resumed, the lead’s next beat falls on the count’s end, and nothing of the balls sounds before it', () => {
    const t = counting(1);
    const lead = place(t, 500, 300);
    const other = place(t, 800, 200);
    t.scene.edit(lead, { bpm: 120 });
    t.scene.edit(other, { bpm: 180 });
    t.playback.startAll([lead, other]);
    runTo(t, 101.3);
    t.playback.pause();
    t.audio.time = 105;
    const silenced: number[] = [];
    t.count.resume();
    expect(t.playback.paused).toBe(false);
    const plan = planCount(120, 4, 1, 105 + 0.06);
    // The lead's next beat after the pause was beat 3 (101.56).
    const next = lead.play.schedule!;
    expect(Math.abs(next.beat_time(3) - plan.end)).toBeLessThan(SAME_TIME);
    // The other ball keeps its phase against the lead: 3 of its beats to 2.
    expect(Math.abs(other.play.schedule!.beat_time(9) - next.beat_time(6))).toBeLessThan(SAME_TIME);
    const s = other.play.schedule!;
    for (let k = 0; s.beat_time(k) < plan.end + 1; k++) {
      const time = s.beat_time(k);
      if (time > 105 && t.count.silentAt(time, s)) silenced.push(time);
    }
    expect(silenced.length).toBeGreaterThan(0);
    expect(silenced.every((time) => time < plan.end)).toBe(true);
    expect(t.count.silentAt(plan.strikes[1]!, countSchedule(t)!)).toBe(false);
    runTo(t, plan.end + 0.1);
    expect(t.count.counting).toBe(false);
    expect(countSchedule(t)).toBeUndefined();
    expect(t.shown).toEqual([1, 2, 3, 4, null]);
  });

  test('started together, the balls’ beat 0 is the count’s end', () => {
    const t = counting(2);
    const a = place(t, 500, 300);
    const b = place(t, 800, 200);
    t.scene.edit(a, { bpm: 90 });
    t.scene.edit(b, { bpm: 150 });
    t.scene.select(a);
    t.count.startAll([a, b]);
    const plan = planCount(90, 4, 2, 100.06);
    expect(a.play.start).toBeCloseTo(plan.end, 9);
    expect(b.play.start).toBeCloseTo(plan.end, 9);
    expect(t.count.counting).toBe(true);
  });

  test('no count set: resuming and starting are as without one', () => {
    const t = counting(0);
    const a = place(t, 500, 300);
    t.count.startAll([a]);
    expect(a.play.start).toBeCloseTo(100.06, 9);
    t.playback.pause();
    t.audio.time = 103;
    t.count.resume();
    expect(t.playback.paused).toBe(false);
    expect(t.count.counting).toBe(false);
    expect(t.audio.pausedFor).toBeCloseTo(3, 9);
  });

  test('a pull during the count starts that ball as now and ends the count; a pause or hiding the page stops it', () => {
    const t = counting(1);
    const a = place(t, 500, 300);
    const b = place(t, 800, 200);
    t.playback.start(a);
    runTo(t, 101);
    t.playback.pause();
    t.count.resume();
    runTo(t, 101.5);
    t.playback.start(b);
    expect(t.count.counting).toBe(false);
    expect(b.play.start).toBeCloseTo(101.5 + 0.06, 9);
    expect(countSchedule(t)).toBeUndefined();

    t.playback.pause();
    t.count.resume();
    expect(t.count.counting).toBe(true);
    t.count.stop();
    expect(t.count.counting).toBe(false);
    expect(t.playback.paused).toBe(true);
    expect(countSchedule(t)).toBeUndefined();
    expect(t.shown.at(-1)).toBeNull();

    t.count.resume();
    expect(t.count.counting).toBe(true);
    t.playback.setPageHidden(true);
    expect(t.count.counting).toBe(false);
    expect(countSchedule(t)).toBeUndefined();
  });
});
