import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { applyScene } from '../stage/scene-ops';
import { loadCoreForTests, makeStage, type TestStage } from '../../tests/support/stage-fixture';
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
  t.stage.playback.start(t.stage.scene.balls[1]!);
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
  const ball = b.t.stage.scene.balls[index]!;
  b.t.stage.scene.remove(ball);
  b.undo.deleted({ kind: 'ball' });
}

describe('undoing a delete', () => {
  test('brings the ball back whole, says so, and hides the notice', () => {
    const b = bench();
    deleteBall(b, 1);
    expect(b.shown).toEqual(['Ball deleted']);
    b.clock.ms += (UNDO_SECONDS - 0.5) * 1000;
    b.undo.undo();
    const ball = b.t.stage.scene.balls[1]!;
    expect(ball.music).toMatchObject({ material: 5, note: 14, voicing: 3, offsetBeats: 0.25 });
    expect([ball.music.bpm, ball.play.sounding]).toEqual([120, true]);
    expect(b.said).toEqual(['Ball 2 back: 120 BPM, A4, Organ']);
    expect([b.shown, b.restored]).toEqual([['Ball deleted', ''], 1]);
    // Once only.
    b.undo.undo();
    expect(b.t.stage.scene.balls).toHaveLength(2);
    expect(b.said.at(-1)).toBe('Nothing to undo');
  });

  test('a few seconds later there is nothing to undo', () => {
    const b = bench();
    deleteBall(b, 0);
    b.clock.ms += UNDO_SECONDS * 1000;
    b.undo.undo();
    expect(b.t.stage.scene.balls).toHaveLength(1);
    expect([b.said, b.restored]).toEqual([['Nothing to undo'], 0]);
  });

  test('the last delete is the one undone', () => {
    const b = bench();
    deleteBall(b, 0);
    deleteBall(b, 0);
    b.undo.undo();
    expect(b.t.stage.scene.balls.map((x) => x.music.material)).toEqual([5]);
  });

  test('a locked or full stage keeps the ball for later', () => {
    const b = bench();
    deleteBall(b, 0);
    b.t.stage.scene.setLocked(true);
    b.undo.undo();
    b.t.stage.scene.setLocked(false);
    for (let i = 0; i < 11; i++) b.t.stage.scene.add(b.t.stage.scene.create(60 + i * 100, 200));
    b.undo.undo();
    // Room made by opening a smaller scene, which deletes nothing to undo.
    b.t.stage.scene.replace(b.t.stage.scene.snapshot().slice(0, 11));
    b.undo.undo();
    expect(b.said).toEqual([
      'Stage locked',
      'The stage is full',
      expect.stringMatching(/^Ball 1 back: 80 BPM, /),
    ]);
    expect(b.t.stage.scene.balls[0]!.music.bpm).toBe(80);
  });

  test('brings a deleted scheme back with its content, in Spanish too', () => {
    setLanguage('es');
    const b = bench();
    saveScheme('Campanas', [72, 144], b.t.stage.scene.snapshot());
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
