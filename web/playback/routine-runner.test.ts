import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  type TestStage,
} from '../../tests/support/stage-fixture';
import type { Routine, Scheme, SceneBall } from '../storage';
import { CountIn } from './count-in';
import {
  itemBars,
  nextPlayable,
  previousPlayable,
  routineSeconds,
  RoutineRunner,
} from './routine-runner';

beforeAll(loadCoreForTests);

describe('the order of items', () => {
  // Items 1 and 3 of five are missing.
  const playable = [0, 2, 4];
  test.each([
    ['after the first', 0, false, 2],
    ['over a missing one', 2, false, 4],
    ['at the end', 4, false, null],
    ['around again', 4, true, 0],
  ])('next %s', (_, index, loop, expected) => {
    expect(nextPlayable(playable, index, loop)).toBe(expected);
  });
  test.each([
    ['before the last', 4, false, 2],
    ['at the first, staying', 0, false, 0],
    ['at the first, around', 0, true, 4],
  ])('previous %s', (_, index, loop, expected) => {
    expect(previousPlayable(playable, index, loop)).toBe(expected);
  });
  test('none playable: nowhere to go', () => {
    expect(nextPlayable([], 0, true)).toBeNull();
    expect(previousPlayable([], 0, true)).toBeNull();
  });
});

test.each([
  [{ scheme: 'A', bars: 6 }, 120, 4, 6],
  // Two minutes at 120 BPM in 4/4: 240 beats, 60 bars.
  [{ scheme: 'A', minutes: 2 }, 120, 4, 60],
  [{ scheme: 'A', minutes: 0.5 }, 1, 4, 1],
])('%j at %d BPM in %d lasts %d bars', (item, bpm, measure, bars) => {
  expect(itemBars(item, bpm, measure)).toBe(bars);
});

const ball = (bpm: number, seq: number): SceneBall => ({
  x: 0.3 + 0.2 * seq,
  length: 0.5,
  material: 0,
  bpm,
  seq,
  playing: true,
});
const scheme = (name: string, bpm: number): Scheme => ({
  name,
  presets: [],
  balls: [ball(bpm, 1), ball(bpm * 2, 2)],
  savedAt: 0,
});

// A stage driven by hand (the clock moves only when told), a one-bar
// count-in, and the routine's lists handed in.
function running(routine: Routine, schemes: Scheme[], countBars = 1) {
  const t = makeStage(1280, 720, { ...defaultSettings(), musical: true, measure: 4 });
  const countIn = new CountIn(t.scene, t.playback, t.audio, {
    measure: () => 4,
    startTimer: false,
  });
  countIn.setBars(countBars);
  const runner = new RoutineRunner(t.scene, t.playback, countIn, {
    routines: () => [routine],
    schemes: () => schemes,
    measure: () => 4,
    startTimer: false,
  });
  return { ...t, countIn, runner };
}

function runTo(t: TestStage & { countIn: CountIn; runner: RoutineRunner }, until: number): void {
  while (t.audio.time < until) {
    t.audio.time += 0.025;
    t.audio.tick();
    t.countIn.poll();
    t.runner.poll();
  }
}

const leadBpm = (t: TestStage) => t.scene.lead()?.music.bpm ?? null;

describe('a routine running', () => {
  const routine: Routine = {
    name: 'Warm-up',
    loop: false,
    items: [
      { scheme: 'Slow', bars: 2 },
      { scheme: 'Gone', bars: 2 },
      { scheme: 'Fast', bars: 1 },
    ],
  };
  const schemes = [scheme('Slow', 60), scheme('Fast', 120)];

  test('plays each scheme for its bars after the count, skips the missing one, and stops at the end', () => {
    const t = running(routine, schemes);
    expect(t.runner.start('Warm-up')).toBe(true);
    expect(t.runner.currentRoutine()).toBe('Warm-up');
    // Count of one bar at 60 from 100.06 (4 s), then two bars of 4 s.
    const first = t.scene.lead()!.play.schedule!;
    expect(first.beat_time(0)).toBeCloseTo(104.06, 9);
    expect(t.runner.state).toMatchObject({ index: 0, count: 3, scheme: 'Slow', next: 'Fast' });
    expect(t.runner.state!.left).toEqual({ bars: 2 });
    runTo(t, 108.1);
    expect(t.runner.state!.left).toEqual({ bars: 1 });
    // The end of "Slow" at 112.06: the count at 120 there (2 s), then "Fast".
    runTo(t, 112.2);
    expect(leadBpm(t)).toBe(120);
    expect(t.scene.lead()!.play.schedule!.beat_time(0)).toBeCloseTo(114.06, 9);
    expect(t.runner.state).toMatchObject({ index: 2, scheme: 'Fast', next: null });
    // Its one bar, 2 s: then nothing sounds and the routine is over.
    runTo(t, 116.2);
    expect(t.scene.balls.some((b) => b.play.sounding)).toBe(false);
    expect(t.runner.currentRoutine()).toBeNull();
  });

  test('the old scheme is silent from its end; the new one is not', () => {
    const t = running(routine, schemes);
    t.runner.start('Warm-up');
    const old = t.scene.balls.map((b) => b.play.schedule!);
    runTo(t, 111.7);
    expect(t.runner.silentAt(112.06 - 0.01, old[0]!)).toBe(false);
    expect(t.runner.silentAt(112.06, old[0]!)).toBe(true);
    expect(t.runner.silentAt(112.06, old[1]!)).toBe(true);
    runTo(t, 112.2);
    const fresh = t.scene.lead()!.play.schedule!;
    expect(t.runner.silentAt(114.06, fresh)).toBe(false);
  });

  test('without a count the next scheme comes in one beat of the old lead after its end', () => {
    const t = running(routine, schemes, 0);
    t.runner.start('Warm-up');
    expect(t.scene.lead()!.play.schedule!.beat_time(0)).toBeCloseTo(100.06, 9);
    runTo(t, 108.2);
    expect(leadBpm(t)).toBe(120);
    expect(t.scene.lead()!.play.schedule!.beat_time(0)).toBeCloseTo(109.06, 9);
  });

  test('next and previous move between the schemes there at once, and around with loop', () => {
    const t = running({ ...routine, loop: true }, schemes);
    t.runner.start('Warm-up');
    runTo(t, 101);
    expect(t.runner.next()).toBe(true);
    expect(t.runner.state).toMatchObject({ index: 2, scheme: 'Fast', next: 'Slow' });
    expect(leadBpm(t)).toBe(120);
    expect(t.runner.next()).toBe(true);
    expect(t.runner.state).toMatchObject({ index: 0, scheme: 'Slow' });
    expect(t.runner.previous()).toBe(true);
    expect(t.runner.state).toMatchObject({ index: 2, scheme: 'Fast' });
  });

  // What a render of the routine to a file is told to last: the end the
  // runner itself reaches, on the stage clock, to the microsecond.
  test.each([
    ['with a count', 1, 116.06],
    ['without a count', 0, 111.06],
  ])('its length %s is where it ends', (_, countBars, end) => {
    expect(routineSeconds(routine, schemes, countBars, 4)).toBeCloseTo(end - 100, 6);
    const t = running(routine, schemes, countBars);
    t.runner.start('Warm-up');
    runTo(t, end - 0.03);
    expect(t.scene.balls.some((b) => b.play.sounding)).toBe(true);
    runTo(t, end + 0.03);
    expect(t.scene.balls.some((b) => b.play.sounding)).toBe(false);
    expect(t.runner.currentRoutine()).toBeNull();
  });

  test('a routine around again, or with nothing to play, has no length', () => {
    expect(routineSeconds({ ...routine, loop: true }, schemes, 1, 4)).toBeNull();
    expect(routineSeconds(routine, [], 1, 4)).toBeNull();
  });

  test('a routine with no scheme left to play does not start', () => {
    const t = running(routine, []);
    expect(t.runner.start('Warm-up')).toBe(false);
    expect(t.runner.start('Nothing of that name')).toBe(false);
    expect(t.runner.currentRoutine()).toBeNull();
  });
});
