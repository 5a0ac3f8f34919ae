import { beforeAll, describe, expect, test } from 'vitest';
import { loadCoreForTests, makeStage, place } from '../../tests/support/stage-fixture';
import type { Hit, ListenEvents } from '../listen/hit';
import { Emitter } from '../scene/emitter';
import { KEYS, loadStored, saveStored, type LogSession } from '../storage';
import type { PracticeEvents } from './practice';
import { SessionLog, WRITE_EVERY_MS } from './session-log';

beforeAll(loadCoreForTests);

const T0 = Date.UTC(2027, 0, 2, 9, 30, 0);

// A stage with one ball, a log written to the test storage, the wall clock
// and the 10-second timer moved by hand, and listening and the trainer as
// emitters the test feeds.
function recording(routine: string | null = null, stored: LogSession[] = []) {
  const t = makeStage();
  saveStored('log', stored);
  const clock = { ms: T0 };
  const timers = new Set<() => void>();
  const practice = { events: new Emitter<PracticeEvents>() };
  const listening = new Emitter<ListenEvents>();
  const writes: (readonly LogSession[])[] = [];
  const log = new SessionLog(t.scene, t.playback, practice, {
    now: () => clock.ms,
    every: (ms, fn) => {
      expect(ms).toBe(WRITE_EVERY_MS);
      timers.add(fn);
      return () => timers.delete(fn);
    },
    routine: () => routine,
    load: () => loadStored('log'),
    save: (sessions) => {
      writes.push(sessions);
      saveStored('log', sessions);
    },
  });
  log.listenTo(listening);
  const ball = place(t, 640, 300);
  // Ten seconds of wall clock, and the timer's tick at their end.
  const wait10 = (): void => {
    clock.ms += WRITE_EVERY_MS;
    for (const fn of [...timers]) fn();
  };
  const hit = (h: Partial<Hit>): void =>
    listening.emit('hit', { time: 0, ball: 1, deviation: 0, silent: false, ...h });
  const settle = (): Promise<void> => Promise.resolve();
  return { ...t, clock, timers, practice, listening, log, ball, writes, wait10, hit, settle };
}

describe('a session of sound', () => {
  test('is recorded from the first beat to the pause, with how the player kept time', async () => {
    const r = recording('Warm-up');
    r.scene.setLabel({ type: 'scheme', name: 'Evening' });
    r.playback.start(r.ball);
    r.clock.ms += 2500;
    // Strikes 10 ms early, 30 ms late, and two in silent bars 20 and 40 ms early.
    for (const [deviation, silent] of [
      [-0.01, false],
      [0.03, false],
      [-0.02, true],
      [-0.04, true],
    ] as const) {
      r.hit({ deviation, silent });
    }
    r.practice.events.emit('stepped', { tempo: 96 });
    r.practice.events.emit('reachedTarget', { tempo: 104.5 });
    r.practice.events.emit('stepped', { tempo: 90 });
    r.playback.pause();
    await r.settle();
    const deviations = [-10, 30, -20, -40];
    const mean = -10;
    const spread = Math.sqrt(deviations.reduce((s, d) => s + (d - mean) ** 2, 0) / 4);
    expect(loadStored('log')).toEqual([
      {
        start: '2027-01-02T09:30:00.000Z',
        seconds: 2.5,
        scheme: 'Evening',
        hits: 4,
        meanMs: mean,
        spreadMs: Math.round(spread * 10) / 10,
        silentMeanMs: -30,
        routine: 'Warm-up',
        topBpm: 104.5,
      },
    ]);
  });

  test('without listening or a trainer, or from a starter set, has none of their figures', async () => {
    const r = recording();
    r.scene.setLabel({ type: 'builtin', id: 'greek' });
    r.playback.start(r.ball);
    r.clock.ms += 61_000;
    r.playback.stop(r.ball);
    // A strike told while nothing sounds belongs to no session.
    r.hit({ deviation: 0.01 });
    await r.settle();
    expect(loadStored('log')).toEqual([
      {
        start: '2027-01-02T09:30:00.000Z',
        seconds: 61,
        scheme: null,
        hits: 0,
        meanMs: null,
        spreadMs: null,
        silentMeanMs: null,
        routine: null,
        topBpm: null,
      },
    ]);
  });

  test('is written every 10 s while it sounds, when the window goes, and once at its end', async () => {
    const r = recording();
    r.playback.start(r.ball);
    expect(r.writes).toHaveLength(0);
    r.wait10();
    r.hit({ deviation: 0.005 });
    r.wait10();
    expect(r.writes.map((w) => w.map((s) => [s.seconds, s.hits]))).toEqual([[[10, 0]], [[20, 1]]]);
    r.clock.ms += 3000;
    r.log.flush();
    expect(JSON.parse(r.storage.items.get(KEYS.log)!)).toMatchObject([{ seconds: 23, hits: 1 }]);
    // A ball restarted stops and starts within one operation: the same session.
    r.playback.start(r.ball);
    await r.settle();
    r.playback.pause();
    await r.settle();
    expect(r.timers.size).toBe(0);
    r.wait10();
    r.playback.resume();
    r.clock.ms += 4000;
    r.playback.pause();
    await r.settle();
    expect(loadStored('log').map((s) => [s.start, s.seconds])).toEqual([
      ['2027-01-02T09:30:00.000Z', 23],
      ['2027-01-02T09:30:33.000Z', 4],
    ]);
  });

  test('goes after the last 1,000 kept, and clearing forgets them, the sounding one starting again', async () => {
    const old = Array.from({ length: 1000 }, (_, i) => ({
      start: new Date(T0 - (1000 - i) * 3_600_000).toISOString(),
      seconds: i + 1,
      scheme: null,
      hits: 0,
      meanMs: null,
      spreadMs: null,
      silentMeanMs: null,
      routine: null,
      topBpm: null,
    }));
    const r = recording(null, old);
    r.playback.start(r.ball);
    r.clock.ms += 5000;
    r.playback.pause();
    await r.settle();
    const kept = loadStored('log');
    expect(kept).toHaveLength(1000);
    expect(kept[0]!.seconds).toBe(2);
    expect(kept[999]).toMatchObject({ start: '2027-01-02T09:30:00.000Z', seconds: 5 });

    r.playback.resume();
    r.clock.ms += 1000;
    r.hit({ deviation: 0.02 });
    r.log.clear();
    expect(loadStored('log')).toMatchObject([{ seconds: 0, hits: 0 }]);
    r.clock.ms += 2000;
    r.playback.pause();
    await r.settle();
    expect(loadStored('log')).toMatchObject([{ start: '2027-01-02T09:30:06.000Z', seconds: 2 }]);
  });
});
