import { beforeAll, describe, expect, test } from 'vitest';
import type { DeletedBall } from './deleted-ball';
import { removeSelected } from '../stage/key-ops';
import { deleteZoneRect } from '../stage/render/delete-zone';
import { applyScene, restoreDeleted } from '../stage/scene-ops';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  storedScene,
  type TestStage,
} from '../../tests/support/stage-fixture';
import type { FrameOutput } from '../stage/frame-loop';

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
  const off = t.pointer.events.on('ballThrown', ({ deleted: d }) => (deleted = d));
  const p = t.stage.frames.position(t.stage.scene.balls[index]!, t.stage.playback.stageTime());
  t.pointer.down(7, p);
  for (const [x, y] of [...via, to]) t.pointer.move(7, { x, y });
  t.pointer.up(7);
  off();
  return deleted;
}

// One resting Bell at 0.3 of the width, one swinging Organ at 0.7.
function twoBalls(width: number, height: number, output: FrameOutput | null = null): TestStage {
  const t = makeStage(width, height, defaultSettings(), output);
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
    const zone = deleteZoneRect(twoBalls(width, height).stage.scene.layout);
    const outcomes = [];
    const expected = [];
    for (const which of [0, 1]) {
      for (const [fx, dy] of POINTS) {
        const x = fx * width;
        // Further down, over the dock and at the bottom edge, is the zone too.
        for (const y of dy > 0 ? [zone.y + dy, height - 30, height - 1] : [zone.y + dy]) {
          const t = twoBalls(width, height);
          const deleted = throwBall(t, which, [x, y]) !== null;
          outcomes.push({ which, x, y, deleted, left: t.stage.scene.balls.length });
          const drawn = x >= zone.x && x <= zone.x + zone.width && y >= zone.y && y <= height;
          expected.push({ which, x, y, deleted: drawn, left: drawn ? 1 : 2 });
        }
      }
    }
    expect(outcomes).toEqual(expected);
  });

  test('the zone lights while the held ball is in it, and not before', () => {
    let hot = false;
    const t = twoBalls(1280, 720, {
      render: (_records, _show, trashHot) => void (hot = trashHot),
      requestFrame: () => {},
    });
    const zone = deleteZoneRect(t.stage.scene.layout);
    const p = t.stage.frames.position(t.stage.scene.balls[0]!, t.stage.playback.stageTime());
    t.pointer.down(1, p);
    const lit: boolean[] = [];
    for (const y of [zone.y - 30, zone.y + 2, zone.y - 3, zone.y + 40]) {
      t.pointer.move(1, { x: 1200, y });
      t.stage.frames.tick(1000 + y);
      lit.push(hot);
    }
    expect(lit).toEqual([false, true, false, true]);
  });
});

describe('bringing a deleted ball back', () => {
  test('a ball thrown away comes back as it was before the grab, at its place', () => {
    const t = twoBalls(1280, 720);
    const before = t.stage.scene.snapshot();
    const zone = deleteZoneRect(t.stage.scene.layout);
    // The swinging Organ chord with an entry: pulled down past its stop on
    // the way, then thrown away at the far left.
    t.stage.scene.edit(t.stage.scene.balls[1]!, { voicing: 3, offset: 0.25, note: 12 });
    const edited = t.stage.scene.snapshot()[1]!;
    const deleted = throwBall(t, 1, [20, zone.y + 30], [[900, 500]]);
    expect(deleted).not.toBeNull();
    expect(t.stage.scene.balls).toHaveLength(1);

    const ball = restoreDeleted(t.stage)!;
    expect(t.stage.scene.balls.indexOf(ball)).toBe(1);
    expect(ball.music).toMatchObject({ material: 5, note: 12, voicing: 3, offsetBeats: 0.25 });
    expect(ball.play.sounding).toBe(true);
    expect(ball.music.bpm).toBeCloseTo(120, 9);
    expect(ball.music.pivot.x).toBeCloseTo(0.7 * 1280, 6);
    expect(ball.music.thread).toBeCloseTo(edited.length * 720, 6);
    expect(t.stage.scene.selected()).toBe(ball);
    // Stored again, and with a sequence number of its own.
    const stored = storedScene(t.storage) as { seq: number; bpm: number }[];
    expect(stored.map((b) => b.bpm)).toEqual([80, 120].map((bpm) => expect.closeTo(bpm, 9)));
    expect(ball.seq).toBeGreaterThan(Math.max(...before.map((b) => b.seq ?? 0)));
  });

  test('a resting ball pulled on its way down comes back with the tempo and thread it had', () => {
    const t = twoBalls(1280, 720);
    const [bell] = t.stage.scene.snapshot();
    const zone = deleteZoneRect(t.stage.scene.layout);
    expect(throwBall(t, 0, [380, zone.y + 10], [[500, 420]])).not.toBeNull();
    const ball = restoreDeleted(t.stage)!;
    expect(t.stage.scene.balls.indexOf(ball)).toBe(0);
    expect(ball.play.sounding).toBe(false);
    expect(ball.music.bpm).toBeCloseTo(80, 9);
    expect(ball.music.homeAngle).toBeCloseTo(bell!.angle!, 9);
    expect(ball.music.thread).toBeCloseTo(bell!.length * 720, 6);
  });

  test('a ball removed by key comes back; a ball on its place is moved aside', () => {
    const t = twoBalls(1280, 720);
    t.stage.scene.select(t.stage.scene.balls[0]!);
    const removal = removeSelected(t.stage);
    expect(removal.deleted?.record.bpm).toBeCloseTo(80, 9);
    // A new ball lands where the removed one hung.
    t.pointer.down(3, { x: 0.3 * 1280, y: 150 });
    t.pointer.up(3);
    const ball = restoreDeleted(t.stage)!;
    expect(t.stage.scene.balls).toHaveLength(3);
    const xs = t.stage.scene.balls.map((b) => b.music.pivot.x).sort((a, b) => a - b);
    expect(xs[1]! - xs[0]!).toBeGreaterThanOrEqual(2 * t.stage.scene.layout.ballRadius - 1e-6);
    expect(ball.music.material).toBe(1);
  });

  test('a full stage takes no ball back', () => {
    const t = twoBalls(1280, 720);
    t.stage.scene.select(t.stage.scene.balls[0]!);
    expect(removeSelected(t.stage).deleted).toBeDefined();
    for (let i = 0; t.stage.scene.balls.length < 12; i++) {
      t.pointer.down(10 + i, { x: 40 + i * 105, y: 120 });
      t.pointer.up(10 + i);
    }
    expect(restoreDeleted(t.stage)).toBeNull();
    expect(t.stage.scene.balls).toHaveLength(12);
  });
});
