import { beforeAll, expect, test } from 'vitest';
import {
  loadCoreForTests,
  makeStage,
  place,
  type TestStage,
} from '../../tests/support/stage-fixture';
import type { SceneEvents } from './model';

beforeAll(loadCoreForTests);

const TYPES: (keyof SceneEvents)[] = [
  'added',
  'removed',
  'edited',
  'pulled',
  'moved',
  'playing',
  'selected',
  'label',
  'locked',
  'stored',
];

// Every event the model tells during `op`, in order.
function heard(t: TestStage, op: () => void): string[] {
  const told: string[] = [];
  const offs = TYPES.map((type) => t.scene.events.on(type, () => told.push(type)));
  op();
  offs.forEach((off) => off());
  return told;
}

// Two balls at rest (seq 1 at 400, seq 2 at 800), the second swinging.
function two(): TestStage {
  const t = makeStage();
  place(t, 400, 250);
  const b = place(t, 800, 300);
  t.scene.edit(b, { bpm: 100 });
  t.playback.start(b);
  return t;
}

test.each<[string, (t: TestStage) => void, string[]]>([
  ['a ball put on the stage', (t) => void place(t, 600, 200), ['added', 'stored']],
  [
    'an edit by the user',
    (t) => t.scene.edit(t.scene.balls[0]!, { material: 3 }),
    ['edited', 'stored'],
  ],
  [
    'an edit by practice, stored as the user made it',
    (t) => t.scene.edit(t.scene.balls[1]!, { bpm: 90 }, { by: 'practice' }),
    ['edited'],
  ],
  ['a delete', (t) => void t.scene.remove(t.scene.balls[1]!), ['removed', 'stored']],
  [
    'a whole scene opened: one store',
    (t) => void t.scene.replace([{ x: 0.5, length: 0.3, material: 1, bpm: 60 }]),
    ['removed', 'removed', 'added', 'stored'],
  ],
  ['clear', (t) => t.scene.clear(), ['removed', 'removed', 'label', 'stored']],
  ['a selection', (t) => t.scene.select(t.scene.balls[0]!), ['selected']],
  [
    'the same selection again',
    (t) => (t.scene.select(t.scene.balls[0]!), t.scene.select(t.scene.balls[0]!)),
    ['selected'],
  ],
  ['a start', (t) => t.playback.start(t.scene.balls[0]!), ['playing', 'stored']],
  ['a stop', (t) => t.playback.stop(t.scene.balls[1]!), ['playing', 'stored']],
  ['the lock', (t) => t.scene.setLocked(true), ['locked']],
  [
    'a group of edits: one store at its end',
    (t) => t.scene.group(() => t.scene.balls.forEach((b) => t.scene.edit(b, { voicing: 2 }))),
    ['edited', 'edited', 'stored'],
  ],
  ['a new window size', (t) => void t.scene.relayout(1000, 600), ['moved', 'moved']],
])('%s tells %j', (_, op, expected) => {
  const t = two();
  expect(heard(t, () => op(t))).toEqual(expected);
});

test('the model keeps its own rules: twelve at most, numbers never reused, the lead', () => {
  const t = two();
  for (let i = 0; i < 10; i++) place(t, 100 + i * 100, 200);
  expect(t.scene.full).toBe(true);
  expect(t.scene.add(t.scene.create(50, 200))).toBe(false);
  expect(t.scene.balls).toHaveLength(12);
  const seqs = t.scene.balls.map((b) => b.seq);
  expect(new Set(seqs).size).toBe(12);
  // The lead: the selected ball when it sounds, else the one started first.
  const [a, b] = t.scene.balls;
  expect(t.scene.lead()).toBe(b);
  t.playback.start(a!);
  expect(t.scene.lead()).toBe(b);
  t.scene.select(a!);
  expect(t.scene.lead()).toBe(a);
});
