import { beforeAll, describe, expect, test } from 'vitest';
import { lengthFromToneIndex, toneIndexFromLength } from './scales';
import { applyScene, placeScene, startPlaced } from './scene-ops';
import { START_DELAY } from '../playback/playback';
import { loadCoreForTests, makeStage, storedScene } from '../../tests/support/stage-fixture';

beforeAll(loadCoreForTests);

describe('window resize', () => {
  test('spreads three balls evenly in their old order and keeps every tone, tempo and angle', () => {
    const t = makeStage(800, 600);
    applyScene(
      t.stage,
      [
        { x: 0.7, length: 0.5, material: 1, bpm: 60, playing: true },
        { x: 0.1, length: 0.3, material: 1, bpm: 90, note: 20 },
        { x: 0.4, length: 0.2, material: 1, bpm: 120 },
      ],
      false,
    );
    const old = t.stage.scene.layout;
    const tones = t.stage.scene.balls.map(
      (b) => b.music.note ?? toneIndexFromLength(b.music.thread, old.minLength, old.maxLength),
    );
    const angles = t.stage.scene.balls.map((b) => b.music.homeAngle);
    t.audio.time += 4;

    t.stage.scene.relayout(1000, 700);
    const l = t.stage.scene.layout;
    expect(l.ballRadius).toBe(old.ballRadius);
    expect(l.maxLength).toBeCloseTo(525, 9);
    expect(t.stage.scene.balls.map((b) => b.music.pivot.x)).toEqual([750, 250, 500]);
    t.stage.scene.balls.forEach((b, i) => {
      expect(t.stage.scene.toneIndexOf(b)).toBe(tones[i]);
      expect(b.music.thread).toBeCloseTo(
        lengthFromToneIndex(tones[i]!, l.minLength, l.maxLength),
        9,
      );
      expect(b.music.pivot.y).toBeCloseTo(l.pivotY, 12);
      expect(b.music.homeAngle).toBeCloseTo(angles[i]!, 12);
    });
    expect(t.stage.scene.balls.map((b) => b.music.bpm.toFixed(6))).toEqual([
      '60.000000',
      '90.000000',
      '120.000000',
    ]);
  });

  // Dragging a window's edge sends a resize for every few pixels.
  test('a sounding ball swings on through a dozen resizes: no restart, no extra beat, the same grid', () => {
    const t = makeStage(800, 600);
    applyScene(t.stage, [{ x: 0.5, length: 0.4, material: 5, bpm: 60, playing: true }], false);
    const ball = t.stage.scene.balls[0]!;
    const { schedule, motion, start } = ball.play;
    const tone = t.audio.registry.get(schedule!);
    t.audio.time += 2.3;
    const later = Array.from(schedule!.beats_until(t.audio.time + 0.1));
    const handed = [...t.audio.handed, ...later.filter((_, i) => i % 2 === 0)];
    expect(handed).toEqual([start, start + 1, start + 2]);

    for (let k = 0; k < 12; k++) {
      t.audio.time += 0.04;
      t.stage.scene.relayout(800 + 37 * k, 600 + 11 * k);
    }
    expect(ball.play.sounding).toBe(true);
    expect(ball.play.schedule).toBe(schedule);
    expect(ball.play.motion).toBe(motion);
    expect(ball.play.start).toBe(start);
    expect(t.audio.registry.size).toBe(1);
    expect(t.audio.registry.get(schedule!)).toBe(tone);
    // The beats still to come keep their times and accents (one bar of four).
    expect(Array.from(schedule!.beats_until(start + 8.5))).toEqual([
      start + 3,
      0,
      start + 4,
      1,
      start + 5,
      0,
      start + 6,
      0,
      start + 7,
      0,
      start + 8,
      1,
    ]);
    // The picture follows the new layout at once: the swing hangs from the
    // new pivot on the new thread.
    const a = motion!.angle_at(t.audio.time);
    const p = t.stage.frames.position(ball, t.audio.time);
    expect(p.x).toBeCloseTo(ball.music.pivot.x + ball.music.thread * Math.sin(a), 9);
    expect(p.y).toBeCloseTo(t.stage.scene.layout.pivotY + ball.music.thread * Math.cos(a), 9);
  });

  test('a held ball keeps its pivot and gesture through a resize', () => {
    const t = makeStage(800, 600);
    t.pointer.down(1, { x: 200, y: 150 });
    const held = t.stage.scene.balls[0]!;
    const gesture = held.gesture;
    t.stage.scene.relayout(1200, 600);
    expect(held.gesture).toBe(gesture);
    expect(held.music.pivot.x).toBe(200);
    t.pointer.move(1, { x: 260, y: 300 });
    t.pointer.up(1);
    expect(held.play.sounding).toBe(true);
  });

  test('a window too short for its balls (360 x 100) still lays out and plays', () => {
    const t = makeStage(800, 600);
    applyScene(t.stage, [{ x: 0.5, length: 0.4, material: 1, bpm: 100, playing: true }], false);
    t.stage.scene.relayout(360, 100);
    const l = t.stage.scene.layout;
    expect(l.minLength).toBeLessThanOrEqual(l.maxLength);
    const ball = t.stage.scene.balls[0]!;
    expect(ball.music.thread).toBe(l.maxLength);
    expect(ball.play.sounding).toBe(true);
    expect(Number.isFinite(t.audio.registry.get(ball.play.schedule!)!.fundamental)).toBe(true);
    t.pointer.down(1, { x: 20, y: 40 });
    expect(t.stage.scene.balls).toHaveLength(2);
    // So short a stage is mostly delete band; pull within the strip above it.
    t.pointer.move(1, { x: 60, y: 20 });
    t.pointer.up(1);
    expect(t.stage.scene.balls[1]!.music.thread).toBe(l.maxLength);
  });
});

describe('a stored scene started after it was placed', () => {
  test('starts the balls stored as playing that the player left alone, then stores the scene', () => {
    const t = makeStage(1000, 600);
    const playing = placeScene(
      t.stage,
      [0.2, 0.4, 0.6, 0.8].map((x) => ({ x, length: 0.4, material: 5, bpm: 90, playing: true })),
    );
    const [deleted, held, started, untouched] = playing;
    // Until they start, the stored scene still says which balls play.
    expect((storedScene(t.storage) as { playing?: boolean }[]).map((b) => b.playing)).toEqual([
      true,
      true,
      true,
      true,
    ]);
    // Meanwhile the player deletes one, holds one and starts one by hand.
    t.stage.scene.remove(deleted!);
    t.pointer.down(1, held!.music.anchor);
    expect(held!.hold.dragging).toBe(true);
    t.stage.playback.start(started!);
    const startedAt = started!.play.start;
    t.audio.time += 0.5;

    startPlaced(t.stage, playing);
    expect(untouched!.play.sounding).toBe(true);
    expect(untouched!.play.start).toBeCloseTo(t.audio.time + START_DELAY, 12);
    expect(started!.play.start).toBe(startedAt);
    expect(held!.play.sounding).toBe(false);
    expect(t.stage.scene.balls).not.toContain(deleted);
    expect(t.audio.registry.size).toBe(2);
    const stored = storedScene(t.storage) as { playing?: boolean }[];
    expect(stored.map((b) => b.playing ?? false)).toEqual([false, true, true]);
  });
});

describe('spacing and clearing', () => {
  test('balls on one spot are pushed two radii apart, the sounding one swinging on', () => {
    const t = makeStage(1000, 400); // radius 20
    applyScene(
      t.stage,
      [
        { x: 0.3, length: 0.4, material: 1, bpm: 60, playing: true },
        { x: 0.3, length: 0.5, material: 2, bpm: 80 },
        { x: 0.005, length: 0.5, material: 3, bpm: 100 },
      ],
      false,
    );
    expect(t.stage.scene.balls.map((b) => b.music.pivot.x)).toEqual([280, 320, 20]);
    expect(t.stage.scene.balls[0]!.play.sounding).toBe(true);
    expect(t.stage.scene.balls[0]!.music.bpm).toBeCloseTo(60, 9);
    // Nothing left to move: a second pass changes no gesture.
    const gestures = t.stage.scene.balls.map((b) => b.gesture);
    t.stage.scene.space();
    expect(t.stage.scene.balls.map((b) => b.gesture)).toEqual(gestures);
  });

  test('clearing leaves no ball, forgets the set label and stores an empty list', () => {
    const t = makeStage();
    let refreshed = 0;
    t.stage.scene.setLabel({ type: 'builtin', id: 'metro60' });
    t.stage.scene.events.on('label', () => refreshed++);
    applyScene(t.stage, [{ x: 0.5, length: 0.4, material: 1, bpm: 100, playing: true }], false);
    t.stage.scene.clear();
    expect(t.stage.scene.balls).toHaveLength(0);
    expect(t.stage.scene.label).toBeNull();
    expect(refreshed).toBe(1);
    expect(storedScene(t.storage)).toEqual([]);
    expect(t.audio.registry.size).toBe(0);
  });
});
