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

  describe('a cleared scene', () => {
    const clear = (b: Bench): void => {
      b.t.stage.scene.clear(true);
      b.undo.deleted({ kind: 'scene' });
    };
    const asStored = (b: Bench) => b.t.stage.scene.snapshot().map(({ seq: _seq, ...rest }) => rest);

    test('comes back whole: every ball as it was, the swinging one swinging, its label', () => {
      const b = bench();
      b.t.stage.scene.setLabel({ type: 'scheme', name: 'Bells' });
      const before = asStored(b);
      clear(b);
      expect([b.t.stage.scene.balls.length, b.t.stage.scene.label]).toEqual([0, null]);
      expect(b.shown).toEqual(['Scene cleared']);
      b.undo.undo();
      expect(asStored(b)).toEqual(before);
      expect(b.t.stage.scene.balls.map((x) => x.play.sounding)).toEqual([false, true]);
      expect(b.t.stage.scene.label).toEqual({ type: 'scheme', name: 'Bells' });
      expect([b.said, b.shown.at(-1), b.restored]).toEqual([['Scene back: 2 on the stage'], '', 1]);
      b.undo.undo();
      expect(b.t.stage.scene.balls).toHaveLength(2);
      expect(b.said.at(-1)).toBe('Nothing to undo');
    });

    test('beside a ball placed since; a ball deleted since is the one undone, in Spanish too', () => {
      setLanguage('es');
      const b = bench();
      clear(b);
      const { scene } = b.t.stage;
      scene.add(scene.create(640, 200));
      b.undo.undo();
      expect(scene.balls.map((x) => x.music.bpm)).toEqual([scene.balls[0]!.music.bpm, 80, 120]);
      expect(b.said).toEqual(['Escena recuperada: 3 en el escenario']);

      clear(b);
      scene.add(scene.create(640, 200));
      deleteBall(b, 0);
      b.undo.undo();
      expect(scene.balls).toHaveLength(1);
      b.undo.undo();
      expect(scene.balls).toHaveLength(1);
      expect(b.said.at(-1)).toBe('Nada que deshacer');
    });

    test('a locked stage or one with no room keeps it for later; an empty scene keeps nothing', () => {
      const b = bench();
      const { scene } = b.t.stage;
      clear(b);
      for (let i = 0; i < 11; i++) scene.add(scene.create(60 + i * 100, 200));
      b.undo.undo();
      scene.replace(scene.snapshot().slice(0, 10));
      scene.setLocked(true);
      b.undo.undo();
      scene.setLocked(false);
      b.undo.undo();
      expect(b.said).toEqual(['The stage is full', 'Stage locked', 'Scene back: 12 on the stage']);

      scene.replace([]);
      scene.clear(true);
      expect(scene.cleared).toBeNull();
    });
  });
});
