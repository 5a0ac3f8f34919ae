import { beforeAll, describe, expect, test } from 'vitest';
import type { DeletedBall } from './deleted-ball';
import { restoreBall } from './deleted-ball';
import { removeSelected } from './key-ops';
import { endDrag, pointerDown, pointerMove } from './pointer';
import { deleteZoneRect } from './render/delete-zone';
import { applyScene } from './scene-ops';
import { loadCoreForTests, makeStage, storedScene, type TestStage } from './stage.fixture';

beforeAll(loadCoreForTests);

// Grabs the ball at its place, moves the pointer to `to` (through `via`),
// lets go there; returns what the stage was told was deleted, if anything.
function throwBall(
  t: TestStage,
  index: number,
  to: [number, number],
  via: [number, number][] = [],
): DeletedBall | null {
  let deleted: DeletedBall | null = null;
  t.stage.hooks.ballRemoved = (d) => (deleted = d);
  const p = t.stage.ballPosition(t.stage.balls[index]!, t.stage.stageTime());
  pointerDown(t.stage, t.page, 7, p);
  for (const [x, y] of [...via, to]) pointerMove(t.stage, 7, { x, y });
  endDrag(t.stage, t.page, 7);
  return deleted;
}

// One resting Bell at 0.3 of the width, one swinging Organ at 0.7.
function twoBalls(width: number, height: number): TestStage {
  const t = makeStage(width, height);
  applyScene(
    t.stage,
    [
      { x: 0.3, length: 0.3, material: 1, bpm: 80, angle: 0.3 },
      { x: 0.7, length: 0.4, material: 5, bpm: 120, playing: true },
    ],
    false,
  );
  return t;
}

describe('the delete zone as drawn is where a release deletes', () => {
  // Release points as fractions of the width, and pixels from the top of
  // the drawn zone (negative: above it).
  const POINTS: [number, number][] = [
    [0.5, 1],
    [0.5, -1],
    [0.01, 1],
    [0.99, 1],
    [0.01, -1],
    [0.99, -2],
    [0.5, -40],
    [0.02, 50], // far left, halfway down
    [0.98, 50], // far right
  ];
  test.each([
    [1280, 720],
    [640, 400],
    [300, 500],
  ])('on a %d × %d stage, for a resting and a swinging ball', (width, height) => {
    const zone = deleteZoneRect(twoBalls(width, height).stage.layout);
    const outcomes = [];
    const expected = [];
    for (const which of [0, 1]) {
      for (const [fx, dy] of POINTS) {
        const x = fx * width;
        // Further down, over the dock and at the bottom edge, is the zone too.
        for (const y of dy > 0 ? [zone.y + dy, height - 30, height - 1] : [zone.y + dy]) {
          const t = twoBalls(width, height);
          const deleted = throwBall(t, which, [x, y]) !== null;
          outcomes.push({ which, x, y, deleted, left: t.stage.balls.length });
          const drawn = x >= zone.x && x <= zone.x + zone.width && y >= zone.y && y <= height;
          expected.push({ which, x, y, deleted: drawn, left: drawn ? 1 : 2 });
        }
      }
    }
    expect(outcomes).toEqual(expected);
  });

  test('the zone lights while the held ball is in it, and not before', () => {
    const t = twoBalls(1280, 720);
    const zone = deleteZoneRect(t.stage.layout);
    const p = t.stage.ballPosition(t.stage.balls[0]!, t.stage.stageTime());
    pointerDown(t.stage, t.page, 1, p);
    const lit: boolean[] = [];
    let hot = false;
    t.stage.hooks.render = (_records, _show, trashHot) => void (hot = trashHot);
    for (const y of [zone.y - 30, zone.y + 2, zone.y - 3, zone.y + 40]) {
      pointerMove(t.stage, 1, { x: 1200, y });
      t.stage.frameTick(1000 + y);
      lit.push(hot);
    }
    expect(lit).toEqual([false, true, false, true]);
  });
});

describe('bringing a deleted ball back', () => {
  test('a ball thrown away comes back as it was before the grab, at its place', () => {
    const t = twoBalls(1280, 720);
    const before = t.stage.sceneSnapshot();
    const zone = deleteZoneRect(t.stage.layout);
    // The swinging Organ chord with an entry: pulled down past its stop on
    // the way, then thrown away at the far left.
    t.stage.editBall(1, { voicing: 3, offset: 0.25, note: 12 });
    const edited = t.stage.sceneSnapshot()[1]!;
    const deleted = throwBall(t, 1, [20, zone.y + 30], [[900, 500]]);
    expect(deleted).not.toBeNull();
    expect(t.stage.balls).toHaveLength(1);

    const ball = restoreBall(t.stage, deleted!)!;
    expect(t.stage.balls.indexOf(ball)).toBe(1);
    expect(ball).toMatchObject({
      material: 5,
      note: 12,
      voicing: 3,
      offsetBeats: 0.25,
      sounding: true,
    });
    expect(ball.bpm).toBeCloseTo(120, 9);
    expect(ball.pivot.x).toBeCloseTo(0.7 * 1280, 6);
    expect(ball.thread).toBeCloseTo(edited.length * 720, 6);
    expect(t.stage.selectedBall()).toBe(ball);
    // Stored again, and with a sequence number of its own.
    const stored = storedScene(t.storage) as { seq: number; bpm: number }[];
    expect(stored.map((b) => b.bpm)).toEqual([80, 120].map((bpm) => expect.closeTo(bpm, 9)));
    expect(ball.seq).toBeGreaterThan(Math.max(...before.map((b) => b.seq ?? 0)));
  });

  test('a resting ball pulled on its way down comes back with the tempo and thread it had', () => {
    const t = twoBalls(1280, 720);
    const [bell] = t.stage.sceneSnapshot();
    const zone = deleteZoneRect(t.stage.layout);
    const deleted = throwBall(t, 0, [380, zone.y + 10], [[500, 420]]);
    const ball = restoreBall(t.stage, deleted!)!;
    expect(t.stage.balls.indexOf(ball)).toBe(0);
    expect(ball.sounding).toBe(false);
    expect(ball.bpm).toBeCloseTo(80, 9);
    expect(ball.homeAngle).toBeCloseTo(bell!.angle!, 9);
    expect(ball.thread).toBeCloseTo(bell!.length * 720, 6);
  });

  test('a ball removed by key comes back; a ball on its place is moved aside', () => {
    const t = twoBalls(1280, 720);
    t.stage.select(t.stage.balls[0]!);
    const removal = removeSelected(t.stage);
    expect(removal.deleted?.record.bpm).toBeCloseTo(80, 9);
    // A new ball lands where the removed one hung.
    pointerDown(t.stage, t.page, 3, { x: 0.3 * 1280, y: 150 });
    endDrag(t.stage, t.page, 3);
    const ball = restoreBall(t.stage, removal.deleted!)!;
    expect(t.stage.balls).toHaveLength(3);
    const xs = t.stage.balls.map((b) => b.pivot.x).sort((a, b) => a - b);
    expect(xs[1]! - xs[0]!).toBeGreaterThanOrEqual(2 * t.stage.layout.ballRadius - 1e-6);
    expect(ball.material).toBe(1);
  });

  test('a full stage takes no ball back', () => {
    const t = twoBalls(1280, 720);
    t.stage.select(t.stage.balls[0]!);
    const { deleted } = removeSelected(t.stage);
    for (let i = 0; t.stage.balls.length < 12; i++) {
      pointerDown(t.stage, t.page, 10 + i, { x: 40 + i * 105, y: 120 });
      endDrag(t.stage, t.page, 10 + i);
    }
    expect(restoreBall(t.stage, deleted!)).toBeNull();
    expect(t.stage.balls).toHaveLength(12);
  });
});
