import { beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { sanitizeSceneBalls, type SceneBall } from './scene';
import { loadScene, saveScene } from './settings';
import { useStorage } from './store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

const base = { x: 0.5, length: 0.4, material: 1, bpm: 90, seq: 1 };

function readOne(fields: Record<string, unknown>): SceneBall | undefined {
  return sanitizeSceneBalls([{ ...base, ...fields }])[0];
}

describe('reading one ball', () => {
  test.each([
    ['offset 1.5', { offset: 1.5 }, { offset: 0.99 }],
    ['offset −1', { offset: -1 }, { offset: 0 }],
    ['length 5', { length: 5 }, { length: 0.9 }],
    ['length 0', { length: 0 }, { length: 0.02 }],
    ['x −3', { x: -3 }, { x: 0 }],
    ['x 1.2', { x: 1.2 }, { x: 1 }],
    ['angle 3', { angle: 3 }, { angle: Math.PI / 2 }],
    ['angle −3', { angle: -3 }, { angle: -Math.PI / 2 }],
    ['bpm 0', { bpm: 0 }, { bpm: 1 }],
    ['bpm 512', { bpm: 512 }, { bpm: 300 }],
    ['bpm 34.29 (not rounded)', { bpm: 34.29 }, { bpm: 34.29 }],
    ['material 4.5', { material: 4.5 }, { material: 5 }],
    ['material −2', { material: -2 }, { material: 0 }],
    ['material 40 (clamped later, by the stage)', { material: 40 }, { material: 40 }],
    ['note 7.5', { note: 7.5 }, { note: 8 }],
    ['note −4', { note: -4 }, { note: 0 }],
    ['voicing 2.4', { voicing: 2.4 }, { voicing: 2 }],
    ['seq 7.6', { seq: 7.6 }, { seq: 8 }],
    ['seq 0.5', { seq: 0.5 }, { seq: 1 }],
  ])('%s', (_, fields, expected) => {
    expect(readOne(fields)).toMatchObject(expected);
  });

  test.each([
    ['seq −2', { seq: -2 }, 'seq'],
    ['seq 0', { seq: 0 }, 'seq'],
    ['seq 0.3, which would round to 0', { seq: 0.3 }, 'seq'],
    ['playing given as a string', { playing: 'true' }, 'playing'],
    ['playing given as 1', { playing: 1 }, 'playing'],
    ['playing false', { playing: false }, 'playing'],
    ['bpm as text', { bpm: '90' }, 'bpm'],
    ['note null', { note: null }, 'note'],
    ['offset as a list', { offset: [0.5] }, 'offset'],
    ['angle as an object', { angle: { r: 1 } }, 'angle'],
    ['voicing true', { voicing: true }, 'voicing'],
  ])('%s leaves the field out', (_, fields, field) => {
    const ball = readOne(fields);
    expect(ball).toBeDefined();
    expect(ball).not.toHaveProperty(field);
  });

  test('a material of the wrong type gives Wood', () => {
    expect(readOne({ material: 'Gong' })?.material).toBe(0);
    expect(readOne({ material: undefined })?.material).toBe(0);
  });

  test('unknown fields are not carried along', () => {
    expect(Object.keys(readOne({ colour: 'red', playing: true })!)).toEqual([
      'x',
      'length',
      'material',
      'bpm',
      'seq',
      'playing',
    ]);
  });
});

describe('reading a list of balls', () => {
  test('a malformed element is skipped and its valid neighbours kept, in order', () => {
    const ok = '"length":0.4,"material":1,"bpm":90';
    // Written as JSON text: 1e999 is what JSON.parse turns into Infinity.
    const text = `[
      {"x":0.5,${ok},"seq":1},
      null, 7, "ball", [0.5, 0.4], true,
      {"x":"0.5",${ok},"seq":2},
      {"x":0.5,"length":null,"seq":3},
      {"length":0.3,"seq":4},
      {"x":0.1,"seq":5},
      {"x":1e999,${ok},"seq":6},
      {"x":0.5,"length":-1e999,"seq":7},
      {"x":0.5,${ok},"seq":8}
    ]`;
    expect(sanitizeSceneBalls(JSON.parse(text)).map((b) => b.seq)).toEqual([1, 8]);
  });

  test.each([null, 3, 'x', { 0: base }])('%j is no list and gives no balls', (value) => {
    expect(sanitizeSceneBalls(value)).toEqual([]);
  });
});

describe('the stored scene', () => {
  test.each([
    ['absent', null, null],
    ['unparsable text', '[{"x":', null],
    ['empty text', '', null],
    ['an object instead of a list', '{"x":0.5,"length":0.4}', []],
    ['JSON null', 'null', []],
    ['an empty list', '[]', []],
  ])('%s gives %j', (_, text, scene) => {
    if (text !== null) storage.items.set(KEYS.scene, text);
    expect(loadScene()).toEqual(scene);
  });

  test('a storage that cannot be read gives no scene, so the default ball is placed', () => {
    useStorage(new MemoryStorage({ [KEYS.scene]: JSON.stringify([base]) }, { reads: true }));
    expect(loadScene()).toBeNull();
  });

  test('fields are written in their fixed order, whatever order the caller built them in', () => {
    const full = {
      playing: true,
      seq: 4,
      angle: -0.25,
      bpm: 72.5,
      voicing: 3,
      offset: 0.5,
      note: 12,
      material: 7,
      length: 0.35,
      x: 0.25,
    };
    saveScene([full]);
    expect(storage.items.get(KEYS.scene)).toBe(
      '[{"x":0.25,"length":0.35,"material":7,"note":12,"offset":0.5,"voicing":3,' +
        '"bpm":72.5,"angle":-0.25,"seq":4,"playing":true}]',
    );
  });

  test('optional fields are written only when they differ from a new ball', () => {
    saveScene([
      {
        playing: false,
        seq: 3,
        angle: 0,
        bpm: 90,
        voicing: 0,
        offset: 0,
        material: 1,
        length: 0.4,
        x: 0.5,
      },
    ]);
    expect(storage.items.get(KEYS.scene)).toBe(
      '[{"x":0.5,"length":0.4,"material":1,"bpm":90,"seq":3}]',
    );
  });

  test('a scene comes back as it was stored, as fresh records', () => {
    const scene: SceneBall[] = [
      { x: 0.2, length: 0.5, material: 4, note: 5, bpm: 28, seq: 1, playing: true },
      { x: 0.8, length: 0.1, material: 1, offset: 0.33, voicing: 5, bpm: 196, angle: 0.4, seq: 9 },
    ];
    saveScene(scene);
    const first = loadScene()!;
    expect(first).toEqual(scene);
    first[0]!.x = 0.9;
    first.pop();
    expect(loadScene()).toEqual(scene);
  });
});
