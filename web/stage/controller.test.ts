import { beforeAll, describe, expect, test } from 'vitest';
import { MAX_BALLS, START_DELAY } from './controller';
import { lengthFromToneIndex, toneFrequency, toneIndexFromLength } from './scales';
import { endDrag, pointerDown, pointerMove } from './pointer';
import { applyScene, relayoutStage } from './scene-ops';
import type { BallChange } from './ball';
import { defaultSettings, loadCoreForTests, makeStage, storedScene } from './stage.fixture';
import { KEYS } from '../storage/stored';

beforeAll(loadCoreForTests);

describe('starting and stopping', () => {
  test('a started ball swings from its home angle with beat 0 after the start delay and its entry offset', () => {
    const { stage, audio } = makeStage();
    const ball = stage.createBall(640, 300, 5, 14, 0.5, 3);
    stage.balls.push(ball);
    ball.gesture.set_tempo(120);
    stage.syncBall(ball);
    stage.startBall(ball);

    expect(ball.sounding).toBe(true);
    expect(ball.start).toBeCloseTo(audio.time + START_DELAY + 0.5 * 0.5, 12);
    const tone = audio.registry.get(ball.schedule!)!;
    expect(tone).toEqual({ material: 5, fundamental: toneFrequency(14), intervals: [0, 4, 7] });
    expect(ball.schedule!.beat_duration).toBeCloseTo(0.5, 12);
    // Until beat 0 the ball holds its home position; on beat 1 it is mirrored.
    expect(stage.ballPosition(ball, ball.start - 0.01)).toEqual({
      x: 640 + ball.thread * Math.sin(ball.homeAngle),
      y: stage.layout.pivotY + ball.thread * Math.cos(ball.homeAngle),
    });
    expect(stage.ballPosition(ball, ball.start + 0.5).x).toBeCloseTo(
      640 - ball.thread * Math.sin(ball.homeAngle),
      6,
    );
    // The first beat comes out of the schedule on its own time, accented.
    expect(Array.from(ball.schedule!.beats_until(ball.start + 0.001))).toEqual([ball.start, 1]);
  });

  test('beat 0, 60 ms away, is handed to the audio as the ball starts, so nothing done next can make it late', () => {
    const { stage, audio } = makeStage();
    const ball = stage.createBall(640, 300);
    stage.balls.push(ball);
    stage.startBall(ball);
    expect(audio.handed).toEqual([ball.start]);
    // Handed once: the schedule does not give it again.
    expect(Array.from(ball.schedule!.beats_until(ball.start + 0.001))).toEqual([]);
  });

  test('an Auto ball sounds the tone of its thread; a restart replaces the registered schedule', () => {
    const { stage, audio } = makeStage();
    const ball = stage.createBall(640, 200);
    stage.balls.push(ball);
    stage.startBall(ball);
    const first = ball.schedule!;
    const l = stage.layout;
    expect(audio.registry.get(first)!.fundamental).toBe(
      toneFrequency(toneIndexFromLength(ball.thread, l.minLength, l.maxLength)),
    );
    audio.time += 3;
    stage.startBall(ball);
    expect(audio.registry.has(first)).toBe(false);
    expect(audio.registry.size).toBe(1);
    expect(() => first.beat_duration).toThrow(); // released after its unregistering
  });

  test('stopping unregisters and releases; deleting also removes the ball', () => {
    const { stage, audio } = makeStage();
    const ball = stage.createBall(640, 200);
    stage.balls.push(ball);
    stage.startBall(ball);
    stage.deleteBall(ball);
    expect(audio.registry.size).toBe(0);
    expect(stage.balls).toHaveLength(0);
    expect(() => ball.gesture.bpm).toThrow();
  });
});

test('a ball on the stage gets the recording of its instrument ready: when it is made and when its instrument changes', () => {
  const { stage, audio } = makeStage();
  stage.balls.push(stage.createBall(640, 200, 9), stage.createBall(300, 200));
  stage.editBall(1, { material: 11 });
  stage.editBall(1, { bpm: 90 });
  // The second ball took the instrument for new balls (Bell, 1).
  expect(audio.prepared).toEqual([9, 1, 11]);
});

describe('pause and resume', () => {
  test('keep the beat phase: starts move later by the pause and the schedule is shifted', () => {
    const { stage, audio, storage } = makeStage();
    const ball = stage.createBall(640, 300);
    stage.balls.push(ball);
    ball.gesture.set_tempo(120);
    stage.syncBall(ball);
    stage.startBall(ball);
    audio.time += 1.03;
    const before = stage.ballPosition(ball, stage.stageTime());
    const beatsBefore = Array.from(ball.schedule!.beats_until(audio.time + 0.1));

    stage.pauseStage();
    expect(audio.paused).toBe(true);
    expect(storage.items.get(KEYS.paused)).toBe('1');
    audio.time += 10;
    expect(stage.ballPosition(ball, stage.stageTime())).toEqual(before);
    const start = ball.start;
    stage.resumeStage();
    expect(storage.items.get(KEYS.paused)).toBe('0');
    expect(ball.start).toBeCloseTo(start + 10, 12);
    const after = stage.ballPosition(ball, stage.stageTime());
    expect(after.x).toBeCloseTo(before.x, 6);
    // No burst: the next beat comes 10 s after where it was due.
    const next = Array.from(ball.schedule!.beats_until(audio.time + 0.6));
    expect(next).toHaveLength(2);
    expect(next[0]).toBeCloseTo(beatsBefore[beatsBefore.length - 2]! + 0.5 + 10, 9);
  });

  test('the audio is told how long the pause was, to replay the beats it took back', () => {
    const { stage, audio } = makeStage();
    stage.pauseStage();
    audio.time += 7.25;
    stage.resumeStage();
    expect(audio.paused).toBe(false);
    expect(audio.pausedFor).toBe(7.25);
  });

  test('hiding pauses and showing resumes, storing nothing; a pause made by the user survives both', () => {
    const { stage, storage } = makeStage();
    stage.setPageHidden(true);
    expect(stage.paused).toBe(true);
    // A window closed while minimised must not start paused next time.
    expect(storage.items.has(KEYS.paused)).toBe(false);
    stage.setPageHidden(false);
    expect(stage.paused).toBe(false);
    expect(storage.items.has(KEYS.paused)).toBe(false);
    stage.pauseStage();
    stage.setPageHidden(true);
    stage.setPageHidden(false);
    expect(stage.paused).toBe(true);
    expect(storage.items.get(KEYS.paused)).toBe('1');
  });

  test('the page asks to keep the desktop awake exactly while a ball swings on a running stage', () => {
    const { stage } = makeStage();
    const told: boolean[] = [];
    stage.hooks.swingingChanged = (on) => told.push(on);
    const [a, b] = [stage.createBall(400, 300), stage.createBall(800, 300)];
    stage.balls.push(a, b);
    stage.startBall(a);
    stage.startBall(b);
    // A restart is no change.
    stage.startBall(a);
    expect(told).toEqual([true]);
    stage.pauseStage();
    stage.resumeStage();
    stage.setPageHidden(true);
    stage.setPageHidden(false);
    expect(told).toEqual([true, false, true, false, true]);
    stage.stopBall(a);
    expect(told).toHaveLength(5);
    stage.deleteBall(b);
    expect(told).toEqual([true, false, true, false, true, false]);
    // Paused, a started ball does not swing yet.
    stage.pauseStage();
    stage.startBall(a);
    expect(told).toHaveLength(6);
    stage.resumeStage();
    expect(told.at(-1)).toBe(true);
    // Told again on request, in whatever words the page now uses.
    stage.tellSwinging();
    expect(told.slice(-2)).toEqual([true, true]);
  });

  test('before the stage is ready visibility changes are ignored, and a stored pause is kept', () => {
    const { stage, storage } = makeStage();
    storage.items.set(KEYS.paused, '1');
    stage.ready = false;
    stage.setPageHidden(true);
    stage.setPageHidden(false);
    expect(stage.paused).toBe(false);
    expect(stage.pausedByHiding).toBe(false);
    expect(storage.items.get(KEYS.paused)).toBe('1');
  });
});

describe('edits', () => {
  test('a new tone moves the thread of a sounding ball without a restart; Auto keeps the thread', () => {
    const { stage, audio } = makeStage();
    const ball = stage.createBall(640, 300);
    stage.balls.push(ball);
    ball.gesture.set_tempo(90);
    stage.syncBall(ball);
    stage.startBall(ball);
    const angle = ball.homeAngle;
    audio.time += 2;
    stage.editBall(0, { note: 14 });
    const l = stage.layout;
    expect(ball.thread).toBeCloseTo(lengthFromToneIndex(14, l.minLength, l.maxLength), 9);
    expect(ball.bpm).toBeCloseTo(90, 9);
    expect(ball.homeAngle).toBeCloseTo(angle, 12);
    expect(ball.sounding).toBe(true);
    expect(ball.start).toBeCloseTo(audio.time - 2 + START_DELAY, 12);
    expect(audio.registry.get(ball.schedule!)!.fundamental).toBeCloseTo(toneFrequency(14), 9);
    const thread = ball.thread;
    stage.editBall(0, { note: null });
    expect(ball.note).toBeNull();
    expect(ball.thread).toBe(thread);
  });

  test.each([
    [false, 350, 300],
    [false, 61.3, 61.3],
    [true, 61, 60],
    [true, 350, 300],
  ])('musical %s: tempo %d for all gives %d', (musical, bpm, expected) => {
    const { stage } = makeStage(1280, 720, { ...defaultSettings(), musical });
    stage.balls.push(stage.createBall(300, 200), stage.createBall(900, 300));
    stage.startBall(stage.balls[1]!);
    stage.applyTempoToAll(bpm);
    for (const ball of stage.balls) expect(ball.bpm).toBeCloseTo(expected, 9);
    expect(stage.balls[1]!.sounding).toBe(true);
    expect(stage.balls[0]!.sounding).toBe(false);
  });

  // A sounding ball at 120 BPM (beats every 0.5 s from 100.06), edited at
  // 101.7 after the audio has been handed its beats up to 101.8.
  function editedBall(change: BallChange) {
    const t = makeStage();
    const ball = t.stage.createBall(640, 300);
    t.stage.balls.push(ball);
    ball.gesture.set_tempo(120);
    t.stage.syncBall(ball);
    t.stage.startBall(ball);
    t.audio.time = 101.7;
    t.audio.tick();
    const before = t.stage.ballPosition(ball, t.audio.time);
    t.stage.editBall(0, change);
    const after = t.stage.ballPosition(ball, t.audio.time);
    for (t.audio.time = 101.75; t.audio.time < 104; t.audio.time += 0.02) t.audio.tick();
    return { ...t, ball, jump: Math.hypot(after.x - before.x, after.y - before.y) };
  }

  test.each([
    // [edit, the beats after the last one handed out (101.56)]
    ['tempo 100', { bpm: 100 }, [102.06, 102.66, 103.26, 103.86]],
    ['tempo 150', { bpm: 150 }, [102.06, 102.46, 102.86, 103.26, 103.66, 104.06]],
    ['entry +0.5', { offset: 0.5 }, [102.31, 102.81, 103.31, 103.81]],
    ['instrument', { material: 5 }, [102.06, 102.56, 103.06, 103.56, 104.06]],
    ['chord', { voicing: 3 }, [102.06, 102.56, 103.06, 103.56, 104.06]],
  ] as const)(
    '%s: a sounding ball keeps its grid up to its next beat, and its swing',
    (_, change, next) => {
      const { ball, audio, jump } = editedBall(change);
      const handed = audio.handed.filter((time) => time > 101.6);
      expect(handed.length).toBe(next.length);
      handed.forEach((time, i) => expect(time).toBeCloseTo(next[i]!, 9));
      // Every beat so far on the old grid, once.
      expect(audio.handed.filter((time) => time < 101.6)).toEqual([100.06, 100.56, 101.06, 101.56]);
      expect(ball.sounding).toBe(true);
      expect(jump).toBeLessThan(0.5);
    },
  );

  test('musical mode and beats per bar reach a sounding ball from its next beat, without a restart', () => {
    const t = makeStage();
    const ball = t.stage.createBall(640, 300);
    t.stage.balls.push(ball);
    ball.gesture.set_tempo(119.6);
    t.stage.syncBall(ball);
    t.stage.startBall(ball); // beats from 100.06, bars of 4
    t.audio.time = 101;
    t.audio.tick();
    t.stage.settings.musical = true;
    t.stage.settings.measure = 3;
    t.stage.retuneSounding();
    expect(ball.bpm).toBe(120); // the classic scale
    expect(ball.start).toBeCloseTo(100.06, 12);
    const beats = Array.from(ball.schedule!.beats_until(103));
    const handed = t.audio.handed.length;
    // Beat 3 (the first not handed out) keeps its time at 119.6 BPM; from
    // there on beats are half a second apart and bars count threes from beat 0.
    expect(handed).toBe(3);
    const b3 = 100.06 + (3 * 60) / 119.6;
    const expected = [b3, b3 + 0.5, b3 + 1, b3 + 1.5];
    expect(beats.filter((_, i) => i % 2 === 0).map((x) => x.toFixed(9))).toEqual(
      expected.filter((x) => x < 103).map((x) => x.toFixed(9)),
    );
    expect(beats.filter((_, i) => i % 2 === 1)).toEqual([1, 0, 0, 1].slice(0, beats.length / 2));
  });

  test('a new tone, instrument or chord sounds from the next beat without a restart', () => {
    const { ball, audio } = editedBall({ material: 7, voicing: 4 });
    expect(audio.registry.get(ball.schedule!)).toMatchObject({ material: 7, intervals: [0, 3, 7] });
  });

  test('clamps what the editors send and ignores an index without a ball', () => {
    const { stage } = makeStage();
    stage.balls.push(stage.createBall(640, 300));
    stage.editBall(0, { material: 40 });
    stage.editBall(0, { voicing: -3 });
    stage.editBall(0, { offset: 4 });
    stage.editBall(5, { material: 3 });
    expect(stage.balls[0]).toMatchObject({ material: 11, voicing: 0, offsetBeats: 0.9 });
  });
});

describe('scene records', () => {
  test('a plain ball is stored with exactly x, length, material, bpm and seq, in that order', () => {
    const { stage, storage } = makeStage();
    stage.balls.push(stage.createBall(640, 158.4));
    stage.commitScene();
    const [record] = storedScene(storage) as Record<string, unknown>[];
    expect(Object.keys(record!)).toEqual(['x', 'length', 'material', 'bpm', 'seq']);
    expect(record).toMatchObject({ x: 0.5, material: 1, bpm: 1, seq: 1 });
    expect(record!.length).toBeCloseTo(0.22, 12);

    stage.startBall(stage.balls[0]!);
    stage.editBall(0, { voicing: 2 });
    stage.editBall(0, { offset: 0.25 });
    stage.editBall(0, { note: 7 });
    stage.editBall(0, { bpm: 100 });
    const [full] = storedScene(storage) as Record<string, unknown>[];
    expect(Object.keys(full!)).toEqual([
      'x',
      'length',
      'material',
      'note',
      'offset',
      'voicing',
      'bpm',
      'angle',
      'seq',
      'playing',
    ]);
  });

  test.each([
    ['a stored seq at or above the next number is kept', 3, 50, 50, 51],
    ['a stored seq below it takes a fresh number', 5, 2, 5, 6],
  ])('%s', (_, nextSeq, storedSeq, expectedSeq, nextAfter) => {
    const { stage } = makeStage();
    stage.nextSeq = nextSeq;
    applyScene(stage, [{ x: 0.5, length: 0.3, material: 1, bpm: 60, seq: storedSeq }], false);
    expect(stage.balls[0]!.seq).toBe(expectedSeq);
    expect(stage.createBall(100, 100).seq).toBe(nextAfter);
  });

  test('at boot only the balls stored as playing start; opening a scheme starts them all', () => {
    const { stage } = makeStage();
    const scene = [
      { x: 0.2, length: 0.3, material: 1, bpm: 60, playing: true },
      { x: 0.5, length: 0.4, material: 2, bpm: 90 },
      { x: 0.8, length: 0.5, material: 3, bpm: 120, angle: -0.4, playing: true },
    ];
    applyScene(stage, scene, false);
    expect(stage.balls.map((b) => b.sounding)).toEqual([true, false, true]);
    expect(stage.balls[2]!.homeAngle).toBeCloseTo(-0.4, 12);
    applyScene(stage, scene, true);
    expect(stage.balls.map((b) => b.sounding)).toEqual([true, true, true]);
  });

  test('a list longer than twelve loads its first twelve', () => {
    const { stage, storage } = makeStage();
    const list = Array.from({ length: 15 }, (_, i) => ({
      x: (i + 0.5) / 15,
      length: 0.3,
      material: i % 12,
    }));
    applyScene(stage, list, false);
    expect(stage.balls).toHaveLength(MAX_BALLS);
    expect(storedScene(storage)).toHaveLength(MAX_BALLS);
  });
});

describe('frames', () => {
  // A stage whose animation frames the test runs by hand.
  function framedStage() {
    const t = makeStage();
    const pending: ((nowMs: number) => void)[] = [];
    let clock = 1000;
    let infos = 0;
    t.stage.hooks.requestFrame = (draw) => pending.push(draw);
    t.stage.hooks.updateBallInfo = () => infos++;
    // Runs the frames asked for, each asking for the next, up to `limit`;
    // returns how many ran.
    const run = (limit = 100): number => {
      let ran = 0;
      while (pending.length > 0 && ran < limit) {
        clock += 16.7;
        t.audio.time += 0.0167;
        pending.shift()!(clock);
        ran++;
      }
      return ran;
    };
    return { ...t, pending, run, infos: () => infos };
  }

  test('a still stage asks for no frame; whatever changes it asks for one', () => {
    const changes: [string, (t: ReturnType<typeof framedStage>) => void][] = [
      ['a press', (t) => pointerDown(t.stage, t.page, 1, { x: 200, y: 150 })],
      ['a pointer move', (t) => pointerMove(t.stage, 1, { x: 220, y: 300 })],
      ['a release', (t) => endDrag(t.stage, t.page, 1)],
      ['a stop', (t) => t.stage.balls.forEach((b) => t.stage.stopBall(b))],
      ['an edit', (t) => t.stage.editBall(0, { material: 4 })],
      ['a tempo for all', (t) => t.stage.applyTempoToAll(80)],
      ['a resize', (t) => relayoutStage(t.stage, 1000, 700)],
      ['a pause', (t) => t.stage.pauseStage()],
      ['a resume', (t) => t.stage.resumeStage()],
      ['the page shown again', (t) => t.stage.setPageHidden(false)],
    ];
    const t = framedStage();
    t.stage.balls.push(t.stage.createBall(640, 200));
    t.stage.startBall(t.stage.balls[0]!);
    expect(t.run(30)).toBe(30);
    t.stage.stopBall(t.stage.balls[0]!);
    t.run();
    expect(t.pending).toHaveLength(0);
    for (const [name, change] of changes) {
      change(t);
      expect(t.pending.length, name).toBe(1);
      t.run(1000);
      // A held or swinging ball is drawn at every frame.
      expect(t.pending.length, `${name}: still again`).toBe(t.stage.isMoving() ? 1 : 0);
    }
  });

  test('frames go on while a ball swings and stop while the stage is paused', () => {
    const t = framedStage();
    const ball = t.stage.createBall(640, 200);
    t.stage.balls.push(ball);
    ball.gesture.set_tempo(100);
    t.stage.syncBall(ball);
    t.stage.startBall(ball);
    expect(t.run(50)).toBe(50);
    expect(t.pending).toHaveLength(1);
    t.stage.pauseStage();
    expect(t.run()).toBe(1);
    expect(t.pending).toHaveLength(0);
    t.stage.resumeStage();
    expect(t.run(20)).toBe(20);
    expect(t.pending).toHaveLength(1);
  });

  test('a glide home, or a picture still changing by itself, keeps frames going until it ends', () => {
    const t = framedStage();
    pointerDown(t.stage, t.page, 1, { x: 400, y: 150 });
    endDrag(t.stage, t.page, 1);
    // 0.28 s of glide at 16.7 ms a frame.
    const glide = t.run();
    expect(glide).toBeGreaterThanOrEqual(17);
    expect(glide).toBeLessThanOrEqual(19);

    let fading = 5;
    t.stage.hooks.render = () => fading-- > 0;
    t.stage.requestFrame();
    expect(t.run()).toBe(6);
  });

  test('before the stage is ready nothing asks for a frame; after the last frame the ball info is refreshed and the page told', () => {
    const t = framedStage();
    t.stage.ready = false;
    t.stage.requestFrame();
    t.stage.pauseStage();
    expect(t.pending).toHaveLength(0);
    t.stage.ready = true;
    t.stage.balls.push(t.stage.createBall(640, 200));
    t.stage.commitScene();
    const before = t.infos();
    let still = 0;
    t.stage.hooks.stageStill = () => still++;
    t.run();
    expect(t.infos()).toBeGreaterThan(before);
    expect(still).toBe(1);
  });
});
