import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { keepBall } from '../stage/deleted-ball';
import { applyScene } from '../stage/scene-ops';
import { loadCoreForTests, makeStage, type TestStage } from '../stage/stage.fixture';
import { deleteScheme, loadSchemes, saveScheme } from '../storage';
import { setLanguage } from '../texts/i18n';
import { makeUndo, UNDO_SECONDS, type Undo } from './undo';

beforeAll(loadCoreForTests);
afterEach(() => setLanguage('en'));

interface Bench {
  t: TestStage;
  undo: Undo;
  said: string[];
  shown: string[]; // what the notice showed; '' when it was hidden
  restored: number;
  clock: { ms: number };
}

// Two resting balls (a Bell at 80 BPM, an Organ major chord at 120 with an
// entry of a quarter beat, swinging); an undo with a clock moved by hand.
function bench(): Bench {
  const t = makeStage(1280, 720);
  applyScene(
    t.stage,
    [
      { x: 0.3, length: 0.3, material: 1, bpm: 80 },
      { x: 0.7, length: 0.4, material: 5, bpm: 120, note: 14, voicing: 3, offset: 0.25 },
    ],
    false,
  );
  t.stage.startBall(t.stage.balls[1]!);
  const b = { t, said: [], shown: [], restored: 0, clock: { ms: 1000 } } as unknown as Bench;
  b.undo = makeUndo({
    stage: t.stage,
    notice: { show: (m) => b.shown.push(m), hide: () => b.shown.push('') },
    say: (m) => b.said.push(m),
    restored: () => b.restored++,
    now: () => b.clock.ms,
  });
  return b;
}

function deleteBall(b: Bench, index: number): void {
  const ball = b.t.stage.balls[index]!;
  const kept = keepBall(b.t.stage, ball);
  b.t.stage.deleteBall(ball);
  b.undo.deleted({ kind: 'ball', ball: kept });
}

describe('undoing a delete', () => {
  test('brings the ball back whole, says so, and hides the notice', () => {
    const b = bench();
    deleteBall(b, 1);
    expect(b.shown).toEqual(['Ball deleted']);
    b.clock.ms += (UNDO_SECONDS - 0.5) * 1000;
    b.undo.undo();
    const ball = b.t.stage.balls[1]!;
    expect(ball).toMatchObject({ material: 5, note: 14, voicing: 3, offsetBeats: 0.25 });
    expect([ball.bpm, ball.sounding]).toEqual([120, true]);
    expect(b.said).toEqual(['Ball 2 back: 120 BPM, A4, Organ']);
    expect([b.shown, b.restored]).toEqual([['Ball deleted', ''], 1]);
    // Once only.
    b.undo.undo();
    expect(b.t.stage.balls).toHaveLength(2);
    expect(b.said.at(-1)).toBe('Nothing to undo');
  });

  test('a few seconds later there is nothing to undo', () => {
    const b = bench();
    deleteBall(b, 0);
    b.clock.ms += UNDO_SECONDS * 1000;
    b.undo.undo();
    expect(b.t.stage.balls).toHaveLength(1);
    expect([b.said, b.restored]).toEqual([['Nothing to undo'], 0]);
  });

  test('the last delete is the one undone', () => {
    const b = bench();
    deleteBall(b, 0);
    deleteBall(b, 0);
    b.undo.undo();
    expect(b.t.stage.balls.map((x) => x.material)).toEqual([5]);
  });

  test('a locked or full stage keeps the ball for later', () => {
    const b = bench();
    deleteBall(b, 0);
    b.t.stage.locked = true;
    b.undo.undo();
    b.t.stage.locked = false;
    for (let i = 0; i < 11; i++) b.t.stage.balls.push(b.t.stage.createBall(60 + i * 100, 200));
    b.undo.undo();
    b.t.stage.deleteBall(b.t.stage.balls.at(-1)!);
    b.undo.undo();
    expect(b.said).toEqual([
      'Stage locked',
      'The stage is full',
      expect.stringMatching(/^Ball 1 back: 80 BPM, /),
    ]);
    expect(b.t.stage.balls[0]!.bpm).toBe(80);
  });

  test('brings a deleted scheme back with its content, in Spanish too', () => {
    setLanguage('es');
    const b = bench();
    saveScheme('Campanas', [72, 144], b.t.stage.sceneSnapshot());
    const scheme = loadSchemes()[0]!;
    deleteScheme('Campanas');
    b.undo.deleted({ kind: 'scheme', scheme });
    expect(b.shown).toEqual(['Esquema «Campanas» borrado']);
    b.undo.undo();
    expect(loadSchemes()).toEqual([scheme]);
    expect(b.said).toEqual(['Esquema «Campanas» recuperado']);
    expect(b.restored).toBe(1);
  });
});
