import { beforeAll, describe, expect, test } from 'vitest';
import { KEYS } from '../storage/stored';
import { MAX_BALLS } from '../scene/model';
import { START_DELAY } from './playback';
import { lengthFromToneIndex, toneFrequency, toneIndexFromLength } from '../stage/scales';
import { applyScene } from '../stage/scene-ops';
import { tapTempo } from '../stage/key-ops';
import type { BallChange } from '../scene/ball';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  storedScene,
} from '../../tests/support/stage-fixture';

beforeAll(loadCoreForTests);

describe('starting and stopping', () => {
  test('a started ball swings from its home angle with beat 0 after the start delay and its entry offset', () => {
    const { stage, audio } = makeStage();
    const ball = stage.scene.create(640, 300, { material: 5, note: 14, offset: 0.5, voicing: 3 });
    stage.scene.add(ball);
    stage.scene.edit(ball, { bpm: 120 });
    stage.playback.start(ball);

    expect(ball.play.sounding).toBe(true);
    expect(ball.play.start).toBeCloseTo(audio.time + START_DELAY + 0.5 * 0.5, 12);
    const tone = audio.registry.get(ball.play.schedule!)!;
    expect(tone).toEqual({ material: 5, fundamental: toneFrequency(14), intervals: [0, 4, 7] });
    expect(ball.play.schedule!.beat_duration).toBeCloseTo(0.5, 12);
    // Until beat 0 the ball holds its home position; on beat 1 it is mirrored.
    expect(stage.frames.position(ball, ball.play.start - 0.01)).toEqual({
      x: 640 + ball.music.thread * Math.sin(ball.music.homeAngle),
      y: stage.scene.layout.pivotY + ball.music.thread * Math.cos(ball.music.homeAngle),
    });
    expect(stage.frames.position(ball, ball.play.start + 0.5).x).toBeCloseTo(
      640 - ball.music.thread * Math.sin(ball.music.homeAngle),
      6,
    );
    // The first beat comes out of the schedule on its own time, accented.
    expect(Array.from(ball.play.schedule!.beats_until(ball.play.start + 0.001))).toEqual([
      ball.play.start,
      1,
    ]);
  });

  test('beat 0, 60 ms away, is handed to the audio as the ball starts, so nothing done next can make it late', () => {
    const { stage, audio } = makeStage();
    const ball = stage.scene.create(640, 300);
    stage.scene.add(ball);
    stage.playback.start(ball);
    expect(audio.handed).toEqual([ball.play.start]);
    // Handed once: the schedule does not give it again.
    expect(Array.from(ball.play.schedule!.beats_until(ball.play.start + 0.001))).toEqual([]);
  });

  test('an Auto ball sounds the tone of its thread; a restart replaces the registered schedule', () => {
    const { stage, audio } = makeStage();
    const ball = stage.scene.create(640, 200);
    stage.scene.add(ball);
    stage.playback.start(ball);
    const first = ball.play.schedule!;
    const l = stage.scene.layout;
    expect(audio.registry.get(first)!.fundamental).toBe(
      toneFrequency(toneIndexFromLength(ball.music.thread, l.minLength, l.maxLength)),
    );
    audio.time += 3;
    stage.playback.start(ball);
    expect(audio.registry.has(first)).toBe(false);
    expect(audio.registry.size).toBe(1);
    expect(() => first.beat_duration).toThrow(); // released after its unregistering
  });

  test('stopping unregisters and releases; deleting also removes the ball', () => {
    const { stage, audio } = makeStage();
    const ball = stage.scene.create(640, 200);
    stage.scene.add(ball);
    stage.playback.start(ball);
    stage.scene.remove(ball);
    expect(audio.registry.size).toBe(0);
    expect(stage.scene.balls).toHaveLength(0);
    expect(() => ball.gesture.bpm).toThrow();
  });
});

test('a ball on the stage gets the recording of its instrument ready: when it is made and when its instrument changes', () => {
  const { stage, audio } = makeStage();
  stage.scene.add(stage.scene.create(640, 200, { material: 9 }));
  stage.scene.add(stage.scene.create(300, 200));
  stage.scene.edit(stage.scene.balls[1]!, { material: 11 });
  stage.scene.edit(stage.scene.balls[1]!, { bpm: 90 });
  // The second ball took the instrument for new balls (Bell, 1).
  expect(audio.prepared).toEqual([9, 1, 11]);
});

describe('pause and resume', () => {
  test('keep the beat phase: starts move later by the pause and the schedule is shifted', () => {
    const { stage, audio, storage } = makeStage();
    const ball = stage.scene.create(640, 300);
    stage.scene.add(ball);
    stage.scene.edit(ball, { bpm: 120 });
    stage.playback.start(ball);
    audio.time += 1.03;
    const before = stage.frames.position(ball, stage.playback.stageTime());
    const beatsBefore = Array.from(ball.play.schedule!.beats_until(audio.time + 0.1));

    stage.playback.pause();
    expect(audio.paused).toBe(true);
    expect(storage.items.get(KEYS.paused)).toBe('1');
    audio.time += 10;
    expect(stage.frames.position(ball, stage.playback.stageTime())).toEqual(before);
    const start = ball.play.start;
    stage.playback.resume();
    expect(storage.items.get(KEYS.paused)).toBe('0');
    expect(ball.play.start).toBeCloseTo(start + 10, 12);
    const after = stage.frames.position(ball, stage.playback.stageTime());
    expect(after.x).toBeCloseTo(before.x, 6);
    // No burst: the next beat comes 10 s after where it was due.
    const next = Array.from(ball.play.schedule!.beats_until(audio.time + 0.6));
    expect(next).toHaveLength(2);
    expect(next[0]).toBeCloseTo(beatsBefore[beatsBefore.length - 2]! + 0.5 + 10, 9);
  });

  test('the audio is told how long the pause was, to replay the beats it took back', () => {
    const { stage, audio } = makeStage();
    stage.playback.pause();
    audio.time += 7.25;
    stage.playback.resume();
    expect(audio.paused).toBe(false);
    expect(audio.pausedFor).toBe(7.25);
  });

  test('hiding pauses and showing resumes, storing nothing; a pause made by the user survives both', () => {
    const { stage, storage } = makeStage();
    stage.playback.setPageHidden(true);
    expect(stage.playback.paused).toBe(true);
    // A window closed while minimised must not start paused next time.
    expect(storage.items.has(KEYS.paused)).toBe(false);
    stage.playback.setPageHidden(false);
    expect(stage.playback.paused).toBe(false);
    expect(storage.items.has(KEYS.paused)).toBe(false);
    stage.playback.pause();
    stage.playback.setPageHidden(true);
    stage.playback.setPageHidden(false);
    expect(stage.playback.paused).toBe(true);
    expect(storage.items.get(KEYS.paused)).toBe('1');
  });

  test('the page asks to keep the desktop awake exactly while a ball swings on a running stage', () => {
    const { stage } = makeStage();
    const told: boolean[] = [];
    stage.playback.events.on('swinging', ({ swinging }) => told.push(swinging));
    const [a, b] = [stage.scene.create(400, 300), stage.scene.create(800, 300)];
    stage.scene.add(a);
    stage.scene.add(b);
    stage.playback.start(a);
    stage.playback.start(b);
    // A restart is no change.
    stage.playback.start(a);
    expect(told).toEqual([true]);
    stage.playback.pause();
    stage.playback.resume();
    stage.playback.setPageHidden(true);
    stage.playback.setPageHidden(false);
    expect(told).toEqual([true, false, true, false, true]);
    stage.playback.stop(a);
    expect(told).toHaveLength(5);
    stage.scene.remove(b);
    expect(told).toEqual([true, false, true, false, true, false]);
    // Paused, a started ball does not swing yet.
    stage.playback.pause();
    stage.playback.start(a);
    expect(told).toHaveLength(6);
    stage.playback.resume();
    expect(told.at(-1)).toBe(true);
    expect(stage.playback.swinging).toBe(true);
  });

  test('before the stage is ready visibility changes are ignored, and a stored pause is kept', () => {
    const { stage, storage } = makeStage();
    storage.items.set(KEYS.paused, '1');
    stage.scene.ready = false;
    stage.playback.setPageHidden(true);
    stage.playback.setPageHidden(false);
    expect(stage.playback.paused).toBe(false);
    expect(stage.playback.pausedByHiding).toBe(false);
    expect(storage.items.get(KEYS.paused)).toBe('1');
  });
});

describe('edits', () => {
  test('a new tone moves the thread of a sounding ball without a restart; Auto keeps the thread', () => {
    const { stage, audio } = makeStage();
    const ball = stage.scene.create(640, 300);
    stage.scene.add(ball);
    stage.scene.edit(ball, { bpm: 90 });
    stage.playback.start(ball);
    const angle = ball.music.homeAngle;
    audio.time += 2;
    stage.scene.edit(stage.scene.balls[0]!, { note: 14 });
    const l = stage.scene.layout;
    expect(ball.music.thread).toBeCloseTo(lengthFromToneIndex(14, l.minLength, l.maxLength), 9);
    expect(ball.music.bpm).toBeCloseTo(90, 9);
    expect(ball.music.homeAngle).toBeCloseTo(angle, 12);
    expect(ball.play.sounding).toBe(true);
    expect(ball.play.start).toBeCloseTo(audio.time - 2 + START_DELAY, 12);
    expect(audio.registry.get(ball.play.schedule!)!.fundamental).toBeCloseTo(toneFrequency(14), 9);
    const thread = ball.music.thread;
    stage.scene.edit(stage.scene.balls[0]!, { note: null });
    expect(ball.music.note).toBeNull();
    expect(ball.music.thread).toBe(thread);
  });

  test.each([
    [false, 350, 300],
    [false, 61.3, 61.3],
    [true, 61, 60],
    [true, 350, 300],
  ])(
    'musical %s: a tapped tempo %d gives the sounding ball %d; a ball at rest keeps its own',
    (musical, bpm, expected) => {
      const { stage } = makeStage(1280, 720, { ...defaultSettings(), musical });
      stage.scene.add(stage.scene.create(300, 200));
      stage.scene.add(stage.scene.create(900, 300));
      stage.playback.start(stage.scene.balls[1]!);
      tapTempo(stage, bpm);
      expect(stage.scene.balls[1]!.music.bpm).toBeCloseTo(expected, 9);
      expect(stage.scene.balls[0]!.music.bpm).toBe(1);
      expect(stage.scene.balls[1]!.play.sounding).toBe(true);
      expect(stage.scene.balls[0]!.play.sounding).toBe(false);
    },
  );

  // A sounding ball at 120 BPM (beats every 0.5 s from 100.06), edited at
  // 101.7 after the audio has been handed its beats up to 101.8.
  function editedBall(change: BallChange) {
    const t = makeStage();
    const ball = t.stage.scene.create(640, 300);
    t.stage.scene.add(ball);
    t.scene.edit(ball, { bpm: 120 });
    t.stage.playback.start(ball);
    t.audio.time = 101.7;
    t.audio.tick();
    const before = t.stage.frames.position(ball, t.audio.time);
    t.stage.scene.edit(t.stage.scene.balls[0]!, change);
    const after = t.stage.frames.position(ball, t.audio.time);
    for (t.audio.time = 101.75; t.audio.time < 104; t.audio.time += 0.02) t.audio.tick();
    return { ...t, ball, jump: Math.hypot(after.x - before.x, after.y - before.y) };
  }

  test.each([
    // [edit, the beats after the last one handed out (101.56)]: a new
    // tempo at once, on its grid laid from that beat, the next beat the
    // first of it after the edit; an entry moves the grid from the next beat.
    ['tempo 100', { bpm: 100 }, [102.16, 102.76, 103.36, 103.96]],
    ['tempo 150', { bpm: 150 }, [101.96, 102.36, 102.76, 103.16, 103.56, 103.96]],
    ['entry +0.5', { offset: 0.5 }, [102.31, 102.81, 103.31, 103.81]],
    ['instrument', { material: 5 }, [102.06, 102.56, 103.06, 103.56, 104.06]],
    ['chord', { voicing: 3 }, [102.06, 102.56, 103.06, 103.56, 104.06]],
  ] as const)(
    '%s: a sounding ball keeps every beat handed out, and its swing',
    (_, change, next) => {
      const { ball, audio, jump } = editedBall(change);
      const handed = audio.handed.filter((time) => time > 101.6);
      expect(handed.length).toBe(next.length);
      handed.forEach((time, i) => expect(time).toBeCloseTo(next[i]!, 9));
      // Every beat so far on the old grid, once.
      expect(audio.handed.filter((time) => time < 101.6)).toEqual([100.06, 100.56, 101.06, 101.56]);
      expect(ball.play.sounding).toBe(true);
      expect(jump).toBeLessThan(0.5);
    },
  );

  test('musical mode and beats per bar reach a sounding ball without a restart', () => {
    const t = makeStage();
    const ball = t.stage.scene.create(640, 300);
    t.stage.scene.add(ball);
    t.scene.edit(ball, { bpm: 119.6 });
    t.stage.playback.start(ball); // beats from 100.06, bars of 4
    t.audio.time = 101;
    t.audio.tick();
    t.stage.settings.musical = true;
    t.stage.settings.measure = 3;
    t.stage.playback.setMeasure(3);
    t.stage.scene.edit(ball, { bpm: ball.music.bpm });
    expect(ball.music.bpm).toBe(120); // the classic scale
    expect(ball.play.start).toBeCloseTo(100.06, 12);
    const beats = Array.from(ball.play.schedule!.beats_until(103));
    const handed = t.audio.handed.length;
    // Beat 2, handed out but still to sound, goes back: the new tempo's grid
    // runs from beat 1, the last struck, beats half a second apart, and bars
    // count threes from beat 0 (beat 3 the accented one).
    // Beat 2, within the look-ahead, is handed out again at once at its new time.
    expect(handed).toBe(3);
    const b2 = 100.06 + 60 / 119.6 + 0.5;
    expect(t.audio.handed.at(-1)).toBeCloseTo(b2, 9);
    const expected = [b2 + 0.5, b2 + 1, b2 + 1.5];
    expect(beats.filter((_, i) => i % 2 === 0).map((x) => x.toFixed(9))).toEqual(
      expected.filter((x) => x < 103).map((x) => x.toFixed(9)),
    );
    expect(beats.filter((_, i) => i % 2 === 1)).toEqual([1, 0, 0].slice(0, beats.length / 2));
  });

  test('a new tone, instrument or chord sounds from the next beat without a restart', () => {
    const { ball, audio } = editedBall({ material: 7, voicing: 4 });
    expect(audio.registry.get(ball.play.schedule!)).toMatchObject({
      material: 7,
      intervals: [0, 3, 7],
    });
  });

  test('clamps what the editors send and ignores an index without a ball', () => {
    const { stage } = makeStage();
    stage.scene.add(stage.scene.create(640, 300));
    stage.scene.edit(stage.scene.balls[0]!, { material: 40 });
    stage.scene.edit(stage.scene.balls[0]!, { voicing: -3 });
    stage.scene.edit(stage.scene.balls[0]!, { offset: 4 });
    stage.scene.edit(stage.scene.balls[5]!, { material: 3 });
    expect(stage.scene.balls[0]!.music).toMatchObject({
      material: 11,
      voicing: 0,
      offsetBeats: 0.9,
    });
  });
});

describe('scene records', () => {
  test('a plain ball is stored with exactly x, length, material, bpm and seq, in that order', () => {
    const { stage, storage } = makeStage();
    stage.scene.add(stage.scene.create(640, 158.4));
    stage.scene.store();
    const [record] = storedScene(storage) as Record<string, unknown>[];
    expect(Object.keys(record!)).toEqual(['x', 'length', 'material', 'bpm', 'seq']);
    expect(record).toMatchObject({ x: 0.5, material: 1, bpm: 1, seq: 1 });
    expect(record!.length).toBeCloseTo(0.22, 12);

    stage.playback.start(stage.scene.balls[0]!);
    stage.scene.edit(stage.scene.balls[0]!, { voicing: 2 });
    stage.scene.edit(stage.scene.balls[0]!, { offset: 0.25 });
    stage.scene.edit(stage.scene.balls[0]!, { note: 7 });
    stage.scene.edit(stage.scene.balls[0]!, { bpm: 100 });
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
    while (stage.scene.nextSeq < nextSeq) stage.scene.create(100, 100).gesture.free();
    applyScene(stage, [{ x: 0.5, length: 0.3, material: 1, bpm: 60, seq: storedSeq }], false);
    expect(stage.scene.balls[0]!.seq).toBe(expectedSeq);
    expect(stage.scene.create(100, 100).seq).toBe(nextAfter);
  });

  test('at boot only the balls stored as playing start; opening a scheme starts them all', () => {
    const { stage } = makeStage();
    const scene = [
      { x: 0.2, length: 0.3, material: 1, bpm: 60, playing: true },
      { x: 0.5, length: 0.4, material: 2, bpm: 90 },
      { x: 0.8, length: 0.5, material: 3, bpm: 120, angle: -0.4, playing: true },
    ];
    applyScene(stage, scene, false);
    expect(stage.scene.balls.map((b) => b.play.sounding)).toEqual([true, false, true]);
    expect(stage.scene.balls[2]!.music.homeAngle).toBeCloseTo(-0.4, 12);
    applyScene(stage, scene, true);
    expect(stage.scene.balls.map((b) => b.play.sounding)).toEqual([true, true, true]);
  });

  test('a list longer than twelve loads its first twelve', () => {
    const { stage, storage } = makeStage();
    const list = Array.from({ length: 15 }, (_, i) => ({
      x: (i + 0.5) / 15,
      length: 0.3,
      material: i % 12,
    }));
    applyScene(stage, list, false);
    expect(stage.scene.balls).toHaveLength(MAX_BALLS);
    expect(storedScene(storage)).toHaveLength(MAX_BALLS);
  });
});

describe('frames', () => {
  // A stage whose animation frames the test runs by hand.
  function framedStage() {
    const pending: ((nowMs: number) => void)[] = [];
    const page = { render: (): boolean => false, still: (): void => {} };
    const t = makeStage(1280, 720, defaultSettings(), {
      render: () => page.render(),
      requestFrame: (draw) => pending.push(draw),
      stageStill: () => page.still(),
    });
    let clock = 1000;
    let infos = 0;
    t.frames.events.on('info', () => infos++);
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
    return { ...t, pending, run, page, infos: () => infos };
  }

  test('a still stage asks for no frame; whatever changes it asks for one', () => {
    const changes: [string, (t: ReturnType<typeof framedStage>) => void][] = [
      ['a press', (t) => t.pointer.down(1, { x: 200, y: 150 })],
      ['a pointer move', (t) => t.pointer.move(1, { x: 220, y: 300 })],
      ['a release', (t) => t.pointer.up(1)],
      ['a stop', (t) => t.stage.scene.balls.forEach((b) => t.stage.playback.stop(b))],
      ['an edit', (t) => t.stage.scene.edit(t.stage.scene.balls[0]!, { material: 4 })],
      ['a tapped tempo', (t) => tapTempo(t.stage, 80)],
      ['a resize', (t) => t.scene.relayout(1000, 700)],
      ['a pause', (t) => t.stage.playback.pause()],
      ['a resume', (t) => t.stage.playback.resume()],
      ['the page shown again', (t) => t.stage.playback.setPageHidden(false)],
    ];
    const t = framedStage();
    t.stage.scene.add(t.stage.scene.create(640, 200));
    t.stage.playback.start(t.stage.scene.balls[0]!);
    expect(t.run(30)).toBe(30);
    t.stage.playback.stop(t.stage.scene.balls[0]!);
    t.run();
    expect(t.pending).toHaveLength(0);
    for (const [name, change] of changes) {
      change(t);
      expect(t.pending.length, name).toBe(1);
      t.run(1000);
      // A held or swinging ball is drawn at every frame.
      expect(t.pending.length, `${name}: still again`).toBe(t.stage.frames.isMoving() ? 1 : 0);
    }
  });

  test('frames go on while a ball swings and stop while the stage is paused', () => {
    const t = framedStage();
    const ball = t.stage.scene.create(640, 200);
    t.stage.scene.add(ball);
    t.scene.edit(ball, { bpm: 100 });
    t.stage.playback.start(ball);
    expect(t.run(50)).toBe(50);
    expect(t.pending).toHaveLength(1);
    t.stage.playback.pause();
    expect(t.run()).toBe(1);
    expect(t.pending).toHaveLength(0);
    t.stage.playback.resume();
    expect(t.run(20)).toBe(20);
    expect(t.pending).toHaveLength(1);
  });

  test('a glide home, or a picture still changing by itself, keeps frames going until it ends', () => {
    const t = framedStage();
    t.pointer.down(1, { x: 400, y: 150 });
    t.pointer.up(1);
    // 0.28 s of glide at 16.7 ms a frame.
    const glide = t.run();
    expect(glide).toBeGreaterThanOrEqual(17);
    expect(glide).toBeLessThanOrEqual(19);

    let fading = 5;
    t.page.render = () => fading-- > 0;
    t.stage.frames.requestFrame();
    expect(t.run()).toBe(6);
  });

  test('before the stage is ready nothing asks for a frame; after the last frame the ball info is refreshed and the page told', () => {
    const t = framedStage();
    t.stage.scene.ready = false;
    t.stage.frames.requestFrame();
    t.stage.playback.pause();
    expect(t.pending).toHaveLength(0);
    t.stage.scene.ready = true;
    t.stage.scene.add(t.stage.scene.create(640, 200));
    t.stage.scene.store();
    const before = t.infos();
    let still = 0;
    t.page.still = () => still++;
    t.run();
    expect(t.infos()).toBeGreaterThan(before);
    expect(still).toBe(1);
  });
});

describe('a new tempo is heard at once', () => {
  // A ball at `from` BPM, beat 0 at 100.06, its beats handed out as the
  // engine does (to the clock + 0.1 s) up to the moment of the change, `at`
  // seconds after its last beat handed out before then; then `to` BPM.
  test.each([
    // [from, to, seconds after the last beat]
    [2, 52, 4],
    [120, 1, 0.3],
    [120, 121, 0.05],
    [60, 300, 0.9],
    [100, 150, 0.45],
    [300, 40, 0.19],
  ])(
    '%d → %d BPM, %d s after a beat: every beat on the new grid from the last one',
    (from, to, after) => {
      const t = makeStage();
      const ball = t.scene.create(640, 300);
      t.scene.add(ball);
      t.scene.edit(ball, { bpm: from });
      t.playback.start(ball);
      const s = ball.play.schedule!;
      // The engine's ticks up to the last beat before the change.
      const beat = 60 / from;
      const k = Math.max(0, Math.floor((100.06 + 3 * beat - 100.06) / beat));
      const last = s.beat_time(k);
      for (t.audio.time = 100; t.audio.time < last - 0.1; t.audio.time += 0.025) t.audio.tick();
      t.audio.time = last - 0.1 + 1e-6;
      t.audio.tick();
      t.audio.time = last + after;
      const now = t.audio.time;
      const handedBefore = t.audio.handed.length;
      t.scene.edit(ball, { bpm: to });
      // Beats already given stay; the new grid starts from the last of them.
      const given = t.audio.handed.slice(0, handedBefore);
      expect(given.at(-1)).toBeCloseTo(last, 9);
      const d = 60 / to;
      const k0 = Math.max(1, Math.floor((now - last) / d + 1e-9) + 1);
      const expected = Array.from({ length: 6 }, (_, j) => last + (k0 + j) * d);
      // The next beat at most one new beat after the change.
      expect(expected[0]! - now).toBeLessThanOrEqual(d + 1e-9);
      expect(expected[0]! - now).toBeGreaterThan(0);
      for (let j = 0; j < 6; j++) expect(s.beat_time(k + 1 + j)).toBeCloseTo(expected[j]!, 9);
      // Nothing in between: the engine hands out exactly those beats.
      const until = expected[5]! + 1e-6;
      for (; t.audio.time < until; t.audio.time += 0.025) t.audio.tick();
      const after0 = t.audio.handed.slice(handedBefore).filter((x) => x < until);
      expect(after0.length).toBe(6);
      after0.forEach((x, j) => expect(x).toBeCloseTo(expected[j]!, 9));
    },
  );
});

test('keys in a quick run: a beat the tempo before scheduled a moment ago goes back, no stray strike', () => {
  const t = makeStage();
  const ball = t.scene.create(640, 300);
  t.scene.add(ball);
  t.scene.edit(ball, { bpm: 2 });
  t.playback.start(ball); // beat 0 at 100.06, beat 1 due 30 s later
  for (t.audio.time = 100; t.audio.time < 100.2; t.audio.time += 0.025) t.audio.tick();
  const struck = 100.06;
  // 4.2 s on, Shift+Up five times, 12 ms apart, the engine ticking between:
  // 42 BPM's next beat (at 4.286 s) comes within the look-ahead on the way.
  t.audio.time = struck + 4.2;
  for (const bpm of [12, 22, 32, 42, 52]) {
    t.scene.edit(ball, { bpm });
    t.audio.tick();
    t.audio.time += 0.012;
  }
  for (const until = t.audio.time + 3; t.audio.time < until; t.audio.time += 0.025) t.audio.tick();
  const beat = 60 / 52;
  const after = t.audio.handed.filter((x) => x > struck);
  // The first beat is on 52 BPM's grid from the beat struck before the keys,
  // within one beat of the last key; every later one a beat of 52 apart.
  const k = Math.round((after[0]! - struck) / beat);
  expect(after[0]).toBeCloseTo(struck + k * beat, 9);
  expect(after[0]! - (struck + 4.2 + 0.048)).toBeLessThanOrEqual(beat);
  after.slice(1).forEach((x, i) => expect(x - after[i]!).toBeCloseTo(beat, 9));
});
