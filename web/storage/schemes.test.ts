import { beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import type { SceneBall } from './scene';
import { deleteScheme, loadSchemes, renameScheme, restoreScheme, saveScheme } from './settings';
import { useStorage } from './store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

const ball: SceneBall = { x: 0.5, length: 0.4, material: 1, bpm: 60, seq: 1, playing: true };

function store(value: unknown): void {
  storage.items.set(KEYS.schemes, JSON.stringify(value));
}

describe('reading schemes', () => {
  test.each([
    ['absent', null],
    ['empty text', ''],
    ['broken JSON', '[{"name":'],
    ['an object', '{"name":"A","presets":[]}'],
  ])('%s gives no schemes', (_, text) => {
    if (text !== null) storage.items.set(KEYS.schemes, text);
    expect(loadSchemes()).toEqual([]);
  });

  test('malformed schemes are dropped, their neighbours kept and sanitised', () => {
    store([
      { name: '  Kept  ', presets: [300.4, 'x', 0, 150], balls: [ball, { x: 'no' }], savedAt: 5 },
      { name: 'No presets', balls: [ball], savedAt: 4 },
      { name: 'Presets not a list', presets: '60', savedAt: 3 },
      { name: '   ', presets: [], savedAt: 2 },
      { name: 7, presets: [], savedAt: 1 },
      null,
      [1, 2],
      { name: 'Empty presets', presets: [], balls: 'none', savedAt: '9' },
    ]);
    expect(loadSchemes()).toEqual([
      { name: 'Kept', presets: [1, 150, 300], balls: [ball], savedAt: 5 },
      { name: 'Empty presets', presets: [], balls: [], savedAt: 0 },
    ]);
  });

  test('newest come first; equal times keep their stored order', () => {
    store(
      [
        ['a', 1],
        ['b', 3],
        ['c', 2],
        ['d', 3],
        ['e', 1e999],
      ].map(([name, savedAt]) => ({ name, presets: [], balls: [], savedAt })),
    );
    // JSON writes Infinity as null, which reads as time 0.
    expect(loadSchemes().map((s) => s.name)).toEqual(['b', 'd', 'c', 'a', 'e']);
  });
});

describe('saving a scheme', () => {
  test('stores the trimmed name, replaces the older scheme of that name and goes first', () => {
    saveScheme('Morning', [60], [ball]);
    saveScheme('Evening', [90], [ball]);
    const before = Date.now();
    const list = saveScheme('  Morning \t', [72, 40], [{ ...ball, bpm: 72 }]);
    expect(list.map((s) => s.name)).toEqual(['Morning', 'Evening']);
    expect(list[0]).toMatchObject({ presets: [72, 40], balls: [{ ...ball, bpm: 72 }] });
    expect(list[0]!.savedAt).toBeGreaterThanOrEqual(before);
    expect(list[0]!.savedAt).toBeLessThanOrEqual(Date.now());
    const stored = loadSchemes();
    expect(stored.map((s) => s.name)).toEqual(['Morning', 'Evening']);
    expect(stored[0]!.presets).toEqual([40, 72]);
  });

  test('keeps copies: later changes by the caller do not reach the stored scheme', () => {
    const presets = [60];
    const balls = [{ ...ball }];
    const list = saveScheme('A', presets, balls);
    presets.push(200);
    balls[0]!.bpm = 200;
    list[0]!.presets.push(300);
    expect(loadSchemes()[0]).toMatchObject({ presets: [60], balls: [ball] });
  });

  test('writes its balls in their stored form', () => {
    saveScheme('A', [], [{ seq: 2, bpm: 60, material: 0, length: 0.3, x: 0.1, offset: 0 }]);
    expect(storage.items.get(KEYS.schemes)).toContain(
      '"balls":[{"x":0.1,"length":0.3,"material":0,"bpm":60,"seq":2}]',
    );
  });

  test('a name that is empty once trimmed stores nothing', () => {
    saveScheme('A', [], []);
    expect(saveScheme('   ', [60], [ball]).map((s) => s.name)).toEqual(['A']);
    expect(loadSchemes().map((s) => s.name)).toEqual(['A']);
  });

  test('a full storage keeps the old list, while the caller still gets the new one', () => {
    saveScheme('A', [], []);
    const text = storage.items.get(KEYS.schemes)!;
    useStorage(new MemoryStorage({ [KEYS.schemes]: text }, { writes: true }));
    expect(saveScheme('B', [], []).map((s) => s.name)).toEqual(['B', 'A']);
    expect(loadSchemes().map((s) => s.name)).toEqual(['A']);
  });
});

describe('deleting a scheme', () => {
  test('removes the schemes of exactly that name and returns the rest', () => {
    store([
      { name: 'A', presets: [], balls: [], savedAt: 3 },
      { name: 'B', presets: [], balls: [], savedAt: 2 },
      { name: 'A', presets: [60], balls: [], savedAt: 1 },
    ]);
    expect(deleteScheme('a').map((s) => s.name)).toEqual(['A', 'B', 'A']);
    expect(deleteScheme(' A').map((s) => s.name)).toEqual(['A', 'B', 'A']);
    expect(deleteScheme('A').map((s) => s.name)).toEqual(['B']);
    expect(loadSchemes().map((s) => s.name)).toEqual(['B']);
  });

  test('a scheme that is not there leaves the stored text untouched', () => {
    storage.items.set(KEYS.schemes, '[{"name":"A","presets":[],"junk":1}]');
    deleteScheme('B');
    expect(storage.items.get(KEYS.schemes)).toBe('[{"name":"A","presets":[],"junk":1}]');
  });
});

describe('putting a deleted scheme back', () => {
  test('it comes back whole, in its old place among the others', () => {
    store([
      { name: 'New', presets: [90], balls: [], savedAt: 30 },
      { name: 'Mid', presets: [72, 144], balls: [ball, { ...ball, x: 0.2, seq: 2 }], savedAt: 20 },
      { name: 'Old', presets: [], balls: [], savedAt: 10 },
    ]);
    const mid = loadSchemes()[1]!;
    deleteScheme('Mid');
    expect(restoreScheme(mid)).toBe(true);
    expect(loadSchemes()).toEqual([
      expect.objectContaining({ name: 'New' }),
      { name: 'Mid', presets: [72, 144], balls: mid.balls, savedAt: 20 },
      expect.objectContaining({ name: 'Old' }),
    ]);
  });

  test('a scheme saved under its name since is newer, and stays', () => {
    saveScheme('Groove', [60], [ball]);
    const old = loadSchemes()[0]!;
    deleteScheme('Groove');
    saveScheme('Groove', [120], []);
    expect(restoreScheme(old)).toBe(false);
    expect(loadSchemes().map((s) => s.presets)).toEqual([[120]]);
  });
});

describe('renaming a scheme', () => {
  test.each([
    ['a new name, trimmed: in its place, its content and time kept', 'Morning', '  Dawn ', true],
    ['the name of another scheme: refused, nothing replaced', 'Morning', 'Evening', false],
    ['an empty name', 'Morning', '   ', false],
    ['its own name', 'Morning', 'Morning', false],
    ['a scheme that is not stored', 'Noon', 'Dawn', false],
  ])('%s', (_, from, to, renamed) => {
    saveScheme('Morning', [60], [ball]);
    saveScheme('Evening', [90], [ball]);
    const before = loadSchemes();
    expect(renameScheme(from, to)).toBe(renamed);
    const after = loadSchemes();
    expect(after).toEqual(
      renamed ? before.map((s) => (s.name === from ? { ...s, name: to.trim() } : s)) : before,
    );
  });
});
