import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  storedScene,
  type TestStage,
} from '../../tests/support/stage-fixture';
import { GestureEvent, hitRadius, hitTest } from './pointer';
import { RETURN_DURATION } from './motion-math';
import { applyScene } from './scene-ops';

beforeAll(loadCoreForTests);

const W = 1280;
const H = 720;

// Presses at `from`, moves through `path`, releases.
function pull(t: TestStage, id: number, from: [number, number], path: [number, number][]): void {
  t.pointer.down(id, { x: from[0], y: from[1] });
  for (const [x, y] of path) t.pointer.move(id, { x, y });
  t.pointer.up(id);
}

// A point at `angle` from straight down, `length` from the pivot at x.
function at(t: TestStage, x: number, length: number, angle: number): [number, number] {
  return [x + length * Math.sin(angle), t.stage.scene.layout.pivotY + length * Math.cos(angle)];
}

describe('creating balls by touch', () => {
  test('a press in the upper 55 % creates a held ball reaching the pointer, and stores the scene', () => {
    const t = makeStage(W, H);
    t.pointer.down(1, { x: 400, y: 0.3 * H });
    expect(t.stage.scene.balls).toHaveLength(1);
    const ball = t.stage.scene.balls[0]!;
    expect(ball.hold).toMatchObject({ dragging: true, pointerId: 1, notation: true });
    expect(ball.music.pivot.x).toBe(400);
    expect(ball.music.thread).toBeCloseTo(0.3 * H - t.stage.scene.layout.pivotY, 9);
    expect(t.page.dragging).toBe(true);
    expect(t.page.captured).toEqual([1]);
    expect(storedScene(t.storage)).toHaveLength(1);
  });

  test('a press lower down creates nothing, but still asks the audio to resume', () => {
    const t = makeStage(W, H);
    t.pointer.down(1, { x: 400, y: 0.6 * H });
    expect(t.stage.scene.balls).toHaveLength(0);
    expect(t.audio.resumes).toBe(1);
  });

  test('twelve balls refuse a thirteenth, but can still be grabbed', () => {
    const t = makeStage(W, H);
    for (let i = 0; i < 12; i++) pull(t, i + 1, [50 + i * 100, 150], []);
    expect(t.stage.scene.balls).toHaveLength(12);
    t.pointer.down(99, { x: 600, y: 30 });
    expect(t.stage.scene.balls).toHaveLength(12);
    expect(t.stage.scene.balls.some((b) => b.hold.dragging)).toBe(false);
    t.pointer.down(100, { x: 650, y: 150 });
    expect(t.stage.scene.balls[6]!.hold.dragging).toBe(true);
  });

  test('locked, or before boot, a press does nothing at all', () => {
    for (const setup of [
      (t: TestStage) => t.stage.scene.setLocked(true),
      (t: TestStage) => (t.stage.scene.ready = false),
    ]) {
      const t = makeStage(W, H);
      setup(t);
      t.pointer.down(1, { x: 400, y: 100 });
      expect(t.stage.scene.balls).toHaveLength(0);
      expect(t.audio.resumes).toBe(0);
    }
  });
});

describe('pulling, releasing, stopping, deleting', () => {
  test('a pull and release starts the ball at the whole tempo nearest its angle, registered for sound', () => {
    const t = makeStage(W, H);
    const x = 640;
    // 30 degrees is 75.75 BPM; the ball plays 76, from the angle of 76.
    pull(t, 1, [x, 200], [at(t, x, 300, Math.PI / 6)]);
    const ball = t.stage.scene.balls[0]!;
    expect(ball.music.bpm).toBe(76);
    expect(ball.music.homeAngle).toBeCloseTo((Math.PI / 3) * Math.sqrt(75 / 299), 12);
    expect(t.stage.scene.lastTempo).toBe(76);
    expect(ball.music.thread).toBeCloseTo(300, 6);
    expect(ball.play.sounding).toBe(true);
    expect(ball.hold.dragging).toBe(false);
    expect(t.audio.registry.size).toBe(1);
    expect((storedScene(t.storage) as { playing?: boolean }[])[0]!.playing).toBe(true);
  });

  test('in musical mode a release starts on the classic scale, swinging from the snapped angle', () => {
    const t = makeStage(W, H, { ...defaultSettings(), musical: true });
    // 61.3 BPM: s = sqrt(60.3 / 299) of 60 degrees.
    const angle = (Math.PI / 3) * Math.sqrt(60.3 / 299);
    pull(t, 1, [640, 200], [at(t, 640, 300, angle)]);
    const ball = t.stage.scene.balls[0]!;
    expect(ball.music.bpm).toBe(60);
    const snapped = (Math.PI / 3) * Math.sqrt(59 / 299);
    expect(ball.music.homeAngle).toBeCloseTo(snapped, 12);
    // Beat 0 is a swing end at the snapped angle, so a later restart (from
    // the same angle) does not make the ball jump.
    expect(ball.play.motion!.angle_at(ball.play.start)).toBeCloseTo(snapped, 12);
  });

  test('a swinging ball pulled well below its swing stops, then glides back to rest', () => {
    const t = makeStage(W, H);
    pull(t, 1, [640, 200], [at(t, 640, 300, 0.5)]);
    const ball = t.stage.scene.balls[0]!;
    const p = t.stage.frames.position(ball, t.stage.playback.stageTime());
    t.pointer.down(2, p);
    expect(ball.hold.notation).toBe(true);
    const below = ball.music.anchor.y + t.stage.scene.layout.stopDistance + 5;
    t.pointer.move(2, { x: p.x, y: below });
    expect(ball.play.sounding).toBe(false);
    expect(t.audio.registry.size).toBe(0);
    expect(ball.hold.notation).toBe(false);
    t.pointer.up(2);
    expect(ball.picture.returning).toBe(true);
    expect(ball.picture.retFrom).toEqual({ x: p.x, y: below });
    t.audio.time += RETURN_DURATION;
    t.stage.frames.tick(1000);
    expect(ball.picture.returning).toBe(false);
    expect(t.stage.frames.position(ball, t.stage.playback.stageTime())).toEqual(ball.music.anchor);
  });

  test('a ball released in the delete band is gone, and the scene is stored without it', () => {
    const t = makeStage(W, H);
    pull(t, 1, [300, 150], []);
    pull(t, 2, [900, 150], []);
    const doomed = t.stage.scene.balls[1]!;
    const p = t.stage.frames.position(doomed, t.stage.playback.stageTime());
    t.pointer.down(3, p);
    const band = H - 64 - t.stage.scene.layout.deleteMargin / 2;
    t.pointer.move(3, { x: 900, y: band });
    expect(doomed.hold.deleting).toBe(true);
    expect(doomed.music.tear).toBeCloseTo(0.5, 6);
    t.pointer.up(3);
    expect(t.stage.scene.balls).toHaveLength(1);
    expect(storedScene(t.storage)).toHaveLength(1);
    expect(doomed.picture.returning).toBe(false);
  });

  // Each menu action runs while pointer 1 holds the sounding ball at 640.
  // (A new tempo, by tap or key, reaches it at once without a restart and
  // leaves the hold alone.)
  test.each([
    ['a tone edit', (t: TestStage) => t.stage.scene.edit(t.stage.scene.balls[0]!, { note: 3 })],
    ['Clear', (t: TestStage) => t.stage.scene.clear()],
    [
      'opening a set',
      (t: TestStage) => applyScene(t.stage, [{ x: 0.5, length: 0.3, material: 2, bpm: 80 }]),
    ],
  ])('%s ends the hold of a held ball cleanly', (_, action) => {
    const t = makeStage(W, H);
    pull(t, 1, [640, 200], [at(t, 640, 300, 0.5)]);
    const p = t.stage.frames.position(t.stage.scene.balls[0]!, t.stage.playback.stageTime());
    t.pointer.down(1, p);
    expect(t.page.dragging).toBe(true);

    action(t);
    expect(t.page.dragging).toBe(false);
    expect(t.stage.scene.balls.some((b) => b.hold.dragging || b.hold.pointerId !== null)).toBe(
      false,
    );
    // The pointer's next moves and its release drive nothing.
    const before = t.stage.scene.balls.map((b) => ({
      ...b.music.anchor,
      bpm: b.music.bpm,
      sounding: b.play.sounding,
    }));
    t.pointer.move(1, { x: 100, y: H - 80 });
    t.pointer.up(1);
    expect(
      t.stage.scene.balls.map((b) => ({
        ...b.music.anchor,
        bpm: b.music.bpm,
        sounding: b.play.sounding,
      })),
    ).toEqual(before);
  });

  test('a press with the id of a hold whose release was lost cancels that hold first', () => {
    const t = makeStage(W, H);
    t.pointer.down(1, { x: 300, y: 150 });
    const [x, y] = at(t, 300, 300, 0.4);
    t.pointer.move(1, { x, y });
    const stale = t.stage.scene.balls[0]!;
    // The release never came; the same pointer presses elsewhere.
    t.pointer.down(1, { x: 900, y: 150 });
    expect(stale.hold.dragging).toBe(false);
    expect(stale.play.sounding).toBe(true); // released as a cancel would release it
    const fresh = t.stage.scene.balls[1]!;
    expect(fresh.hold.dragging).toBe(true);
    const anchor = { ...stale.music.anchor };
    t.pointer.move(1, { x: 950, y: 300 });
    expect(stale.music.anchor).toEqual(anchor);
    expect(fresh.hold.px).toBe(950);
  });

  test('moves and releases of pointers that hold nothing are ignored', () => {
    const t = makeStage(W, H);
    t.pointer.move(7, { x: 1, y: 1 });
    t.pointer.up(7);
    expect(t.stage.scene.balls).toHaveLength(0);
  });
});

describe('hit test', () => {
  test('reaches max(1.8 radii, 48 px) and prefers the earlier of two overlapping balls', () => {
    expect(hitRadius(20)).toBe(48);
    expect(hitRadius(36)).toBeCloseTo(64.8, 9);
    const t = makeStage(W, H);
    const first = t.stage.scene.create(600, 300);
    const second = t.stage.scene.create(630, 300);
    t.stage.scene.add(first);
    t.stage.scene.add(second);
    expect(hitTest(t.stage, { x: 625, y: second.music.anchor.y })).toBe(first);
    expect(hitTest(t.stage, { x: 600, y: first.music.anchor.y + 64 })).toBe(first);
    expect(hitTest(t.stage, { x: 600, y: first.music.anchor.y + 66 })).toBeNull();
    (first.hold as { dragging: boolean }).dragging = true;
    expect(hitTest(t.stage, { x: 625, y: second.music.anchor.y })).toBe(second);
  });

  test('a swinging ball is drawn and grabbed behind the audio clock by the output latency and the picture delay', () => {
    const t = makeStage(W, H);
    pull(t, 1, [640, 200], [at(t, 640, 300, 0.6)]);
    const ball = t.stage.scene.balls[0]!;
    const beat = ball.play.schedule!.beat_duration;
    t.stage.frames.setOutputLatency(0.05);
    t.stage.settings.pictureDelayMs = 100;
    // The picture 75 ms before the bottom of the first swing, the sound 75 ms after it.
    t.audio.time = ball.play.start + beat / 2 + 0.075;
    const [drawn] = t.stage.frames.tick(performance.now());
    const shown = t.stage.frames.position(ball, t.audio.time - 0.15);
    expect(drawn!.x).toBeCloseTo(shown.x, 6);
    expect(drawn!.y).toBeCloseTo(shown.y, 6);
    const heardNow = t.stage.frames.position(ball, t.audio.time);
    expect(Math.hypot(heardNow.x - shown.x, heardNow.y - shown.y)).toBeGreaterThan(
      2 * hitRadius(t.stage.scene.layout.ballRadius),
    );
    expect(hitTest(t.stage, heardNow)).toBeNull();
    expect(hitTest(t.stage, { x: drawn!.x, y: drawn!.y })).toBe(ball);
  });

  test("a glide back to rest runs on the picture's clock, from where the ball was let go", () => {
    const t = makeStage(W, H);
    t.stage.frames.setOutputLatency(0.08);
    t.stage.settings.pictureDelayMs = 40;
    pull(t, 1, [640, 200], [at(t, 640, 300, 0.5)]);
    const ball = t.stage.scene.balls[0]!;
    const p = t.stage.frames.position(ball, t.stage.frames.displayTime());
    t.pointer.down(2, p);
    const below = ball.music.anchor.y + t.stage.scene.layout.stopDistance + 5;
    t.pointer.move(2, { x: p.x, y: below });
    t.pointer.up(2);
    expect(ball.picture.returning).toBe(true);
    // The first frame after the release shows the ball where it was let go.
    const [first] = t.stage.frames.tick(performance.now());
    expect(first!.y).toBeCloseTo(below, 0);
    t.audio.time += RETURN_DURATION;
    t.stage.frames.tick(performance.now() + 1);
    expect(ball.picture.returning).toBe(false);
  });

  test('while paused a swinging ball is grabbed where it stands frozen', () => {
    const t = makeStage(W, H);
    pull(t, 1, [640, 200], [at(t, 640, 300, 0.6)]);
    const ball = t.stage.scene.balls[0]!;
    t.audio.time += 0.37;
    t.stage.playback.pause();
    t.audio.time += 5;
    const frozen = t.stage.frames.position(ball, t.stage.playback.stageTime());
    expect(hitTest(t.stage, frozen)).toBe(ball);
    t.pointer.down(2, frozen);
    expect(ball.gesture.phase).toBe(4); // held, still sounding
    expect(GestureEvent.Grab).toBe(1);
  });
});
