import { describe, expect, test } from 'vitest';
import { toneIndexFromLength } from '../stage/scales';
import { noteName } from '../texts/i18n';
import { setSceneBalls, type SetGeometry } from './set-scene';
import { findStarterSet, STARTER_SETS, type StarterSet } from './starter-sets';

// 1280 × 720: minLength 144 is 4/15 of maxLength 540.
const WIDE: SetGeometry = { height: 720, minLength: 144, maxLength: 540 };
// 300 × 400: minLength 80 is again 4/15 of maxLength 300.
const SMALL: SetGeometry = { height: 400, minLength: 80, maxLength: 300 };

function set(id: string): StarterSet {
  const found = findStarterSet(id);
  if (!found) throw new Error(`no set ${id}`);
  return found;
}

// Which table ball (from 1) each opened record came from, matched on the
// fields that tell the balls of a set apart.
function tableOrder(s: StarterSet, layout: SetGeometry): number[] {
  return setSceneBalls(s, layout).map((r) => {
    const i = s.balls.findIndex(
      (b) =>
        b.note === r.note && b.offset === r.offset && b.bpm === r.bpm && b.material === r.material,
    );
    return i + 1;
  });
}

const tones = (s: StarterSet, g: SetGeometry): string[] =>
  setSceneBalls(s, g).map((r) =>
    noteName(toneIndexFromLength(r.length * g.height, g.minLength, g.maxLength)),
  );

describe('opening a starter set', () => {
  test.each([
    ['perezvon', [1, 2, 3, 4, 5]],
    ['trezvon', [1, 2, 3, 5, 4]],
    ['twinkle', [1, 2, 3, 4, 7, 5, 6]],
    ['greek', [1, 2, 3]],
  ])('%s opens low tones left, ties in table order', (id, order) => {
    expect(tableOrder(set(id), WIDE)).toEqual(order);
  });

  test('perezvon puts the Deep Bell on the left and spaces all five evenly', () => {
    const records = setSceneBalls(set('perezvon'), WIDE);
    expect(records.map((r) => r.x)).toEqual([1, 2, 3, 4, 5].map((i) => i / 6));
    expect(records[0]).toMatchObject({ material: 4, note: 5, bpm: 40 });
    expect(records.map((r) => r.note)).toEqual([5, 15, 17, 18, 20]);
  });

  test('every set spreads its balls at (i + 1) / (n + 1), single balls at the centre', () => {
    for (const s of STARTER_SETS) {
      const n = s.balls.length;
      const xs = setSceneBalls(s, SMALL).map((r) => r.x);
      expect(xs, s.id).toEqual(Array.from({ length: n }, (_, i) => (i + 1) / (n + 1)));
    }
    expect(setSceneBalls(set('metro90'), WIDE)[0]!.x).toBe(0.5);
  });

  test.each([WIDE, SMALL])('metronome sets and the wave sound their tones (%o)', (g) => {
    expect(
      ['metro60', 'metro90', 'metro120', 'metro160'].map((id) => tones(set(id), g)[0]),
    ).toEqual(['E3', 'C4', 'G4', 'E5']);
    expect(tones(set('wave8'), g)).toEqual(['G2', 'E3', 'C4', 'G4', 'D5', 'G5', 'C6', 'E6']);
    expect(setSceneBalls(set('wave8'), g).map((r) => r.bpm)).toEqual([
      30, 60, 90, 120, 150, 180, 210, 240,
    ]);
  });

  test('a fixed tone hangs at its own length and is kept', () => {
    const [organ] = setSceneBalls(set('organ'), WIDE);
    expect(toneIndexFromLength(organ!.length * WIDE.height, WIDE.minLength, WIDE.maxLength)).toBe(
      10,
    );
    expect(organ).toMatchObject({ note: 10, material: 5, voicing: 3, bpm: 60 });
  });

  // A ball without a chord must reach the stage without one, so that it
  // takes the chord chosen for new balls.
  test('only the fields a set gives are carried over, and always its chord', () => {
    const [metro] = setSceneBalls(set('metro60'), WIDE);
    expect(Object.keys(metro!).sort()).toEqual(['bpm', 'length', 'material', 'voicing', 'x']);
    const dvuzvon = setSceneBalls(set('dvuzvon'), WIDE);
    expect(dvuzvon.map((r) => r.offset)).toEqual([undefined, 0.5]);
  });
});

test('a set opens with its own chords: a single note where it names none, whatever the chord for new balls', () => {
  for (const s of STARTER_SETS) {
    const records = setSceneBalls(s, WIDE);
    expect(records.every((r) => r.voicing !== undefined)).toBe(true);
    const named = s.balls.map((b) => b.voicing ?? 0).sort();
    expect(records.map((r) => r.voicing!).sort()).toEqual(named);
  }
});
