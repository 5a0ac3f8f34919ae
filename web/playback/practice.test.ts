import { beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  place,
  storedScene,
  type TestStage,
} from '../../tests/support/stage-fixture';
import { scheduleMeasure } from '../stage/settings';
import { Practice } from './practice';

beforeAll(loadCoreForTests);

// A musical stage, 4 beats a bar, one ball at 120 BPM (beats every 0.5 s
// from 100.06, accented on beats 0, 4, 8, ...), and practice driven by hand.
function practising(): TestStage & { practice: Practice; ball: ReturnType<typeof place> } {
  const t = makeStage(1280, 720, { ...defaultSettings(), musical: true, measure: 4 });
  const practice = new Practice(t.scene, t.playback, {
    startTimer: false,
    measure: () => scheduleMeasure(t.settings),
  });
  const ball = place(t, 640, 300);
  t.scene.edit(ball, { bpm: 120 });
  t.playback.start(ball);
  return { ...t, practice, ball };
}

// Runs the stage as the page's timers would, to `until`.
function runTo(t: TestStage & { practice: Practice }, until: number): void {
  while (t.audio.time < until) {
    t.audio.time += 0.025;
    t.audio.tick();
    t.practice.poll();
  }
}

const beatLength = (t: TestStage & { ball: ReturnType<typeof place> }, k: number): number =>
  t.ball.play.schedule!.beat_time(k + 1) - t.ball.play.schedule!.beat_time(k);

describe('practice counts the lead ball’s own bars', () => {
  test.each([
    ['on beat 1 of a bar', 100.1],
    ['on beat 3 of a bar', 101.15],
    ['just before a bar line', 101.9],
  ])('switched on %s, the trainer steps and the silent bars begin on accented beats', (_, at) => {
    const t = practising();
    runTo(t, at);
    t.practice.setTrainer({ on: true, from: 60, to: 120, step: 30, bars: 1, mode: 'step' });
    t.practice.setSilence({ on: true, play: 1, rest: 1 });
    runTo(t, at + 12);
    const s = t.ball.play.schedule!;
    // The first beat at the start tempo opens a bar of the lead.
    let first = 0;
    while (Math.abs(beatLength(t, first) - 1) > 1e-9) first++;
    expect(first % 4).toBe(0);
    expect(s.beat_time(first)).toBeGreaterThan(at);
    // Every later tempo change falls on a bar line too.
    for (let k = first + 1; s.beat_time(k) < at + 10; k++) {
      if (Math.abs(beatLength(t, k) - beatLength(t, k - 1)) > 1e-9) expect(k % 4).toBe(0);
    }
    // Bars sound and fall silent whole, from that bar line.
    const silent = Array.from({ length: 12 }, (_, i) =>
      t.practice.silentAt(s.beat_time(first + i)),
    );
    expect(silent).toEqual([0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0].map(Boolean));
  });
});

describe('practice gives the tempos back', () => {
  test.each([
    ['the trainer switched off', (p: Practice) => p.setTrainer({ on: false })],
    ['the practice key', (p: Practice) => p.toggle()],
  ])('after %s every ball plays, shows and stores its own tempo again, at once', (_, off) => {
    const t = practising();
    const other = place(t, 300, 200);
    t.scene.edit(other, { bpm: 96 });
    t.playback.start(other, t.playback.nextLeadBeat());
    t.practice.setTrainer({ on: true, from: 1, to: 300, step: 50, bars: 1, mode: 'step' });
    runTo(t, 106);
    expect(t.ball.music.bpm).not.toBe(120);
    // While it trains, the stored scene keeps the tempos as the user made them.
    const during = storedScene(t.storage) as { bpm: number }[];
    expect(during.map((b) => b.bpm)).toEqual([120, 96]);

    const offAt = t.audio.time;
    off(t.practice);
    expect([t.ball.music.bpm, other.music.bpm]).toEqual([120, 96]);
    const stored = storedScene(t.storage) as { bpm: number }[];
    expect(stored.map((b) => b.bpm)).toEqual([120, 96]);
    // Heard at once: each ball's next beat at most one own beat away.
    for (const [ball, bpm] of [
      [t.ball, 120],
      [other, 96],
    ] as const) {
      const s = ball.play.schedule!;
      // The beats up to the look-ahead were handed out already and stay.
      const k = Math.ceil(s.phase_at(offAt + 0.1) - 1e-9);
      const next = s.beat_time(k);
      expect(next - offAt).toBeLessThanOrEqual(60 / bpm + 0.1 + 1e-9);
      expect(s.beat_time(k + 1) - next).toBeCloseTo(60 / bpm, 9);
    }
  });

  test('a ball changed by hand while it trains keeps its new ratio when it comes back', () => {
    const t = practising();
    t.practice.setTrainer({ on: true, from: 60, to: 60, step: 1, bars: 1, mode: 'step' });
    runTo(t, 104);
    expect(t.ball.music.bpm).toBe(60);
    // 60 heard is 120 own: 96 heard by hand is 192 own.
    t.scene.edit(t.ball, { bpm: 96 });
    t.practice.setTrainer({ on: false });
    expect(t.ball.music.bpm).toBe(192);
  });
});

describe('the practice status follows what is heard', () => {
  test('the step counts up on the bar line where its tempo is heard; a silent bar says so', () => {
    const t = practising();
    t.practice.setTrainer({ on: true, from: 60, to: 120, step: 30, bars: 1, mode: 'step' });
    t.practice.setSilence({ on: true, play: 2, rest: 1 });
    // The status as the page reads it, a look every 25 ms.
    const seen: { time: number; step: number; silent: boolean | null }[] = [];
    while (t.audio.time < 120) {
      t.audio.time += 0.025;
      t.audio.tick();
      t.practice.poll();
      const { trainer, silent } = t.practice.status(t.audio.time);
      if (trainer?.mode !== 'step') throw new Error('no step trainer in the status');
      expect([trainer.steps, trainer.target]).toEqual([3, 120]);
      seen.push({ time: t.audio.time, step: trainer.step, silent });
    }
    const s = t.ball.play.schedule!;
    let first = 0;
    while (Math.abs(beatLength(t, first) - 1) > 1e-9) first++;
    // Each beat's bar, from the looks taken just after it sounded.
    const rows = [];
    for (let k = first; s.beat_time(k + 1) < 119; k += 4) {
      const at = s.beat_time(k);
      const look = seen.find((l) => l.time >= at)!;
      const before = seen[seen.indexOf(look) - 1]!;
      rows.push([look.step, look.silent, before.step]);
    }
    // Bars 1, 2, 3 at 60, 90, 120 BPM, then 120 on; bars 3, 6, 9... silent.
    // On each bar line the look before it still shows the bar before.
    expect(rows.slice(0, 6)).toEqual([
      [1, false, 1],
      [2, false, 1],
      [3, true, 2],
      [3, false, 3],
      [3, false, 3],
      [3, true, 3],
    ]);
  });

  test.each([
    ['the trainer alone', { on: true }, { on: false }, { trainer: true, silence: false }],
    ['both', { on: true }, { on: true }, { trainer: true, silence: true }],
    ['the silent bars alone', { on: false }, { on: true }, { trainer: false, silence: true }],
  ])('the practice key tells which it switched: %s', (_, trainer, silence, both) => {
    const t = practising();
    t.practice.setTrainer(trainer);
    t.practice.setSilence(silence);
    expect(t.practice.toggle()).toEqual({ on: false, switched: both });
    expect(t.practice.toggle()).toEqual({ on: true, switched: both });
    expect(t.practice.status(t.audio.time)).toMatchObject({
      trainer: both.trainer ? { mode: 'step' } : null,
      silent: both.silence ? false : null,
    });
  });
});
