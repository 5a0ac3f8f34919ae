import { beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { DEFAULT_PRESETS, clampTempo } from './presets';
import { loadPresets, resetPresets, savePresets } from './settings';
import { useStorage } from './store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

const defaults = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200];

describe('clampTempo', () => {
  test.each([
    [120, 120],
    [120.5, 121],
    [120.49, 120],
    [0, 1],
    [-50, 1],
    [300.4, 300],
    [300.5, 300],
    [1e300, 300],
    [NaN, 1],
    [Infinity, 1],
    ['120', 1],
    [null, 1],
  ])('%s gives %s', (value, tempo) => {
    expect(clampTempo(value)).toBe(tempo);
  });
});

describe('loading favourite tempos', () => {
  test.each([
    ['absent', null, defaults],
    ['empty text', '', defaults],
    ['broken JSON', '[60, 80', defaults],
    ['an object', '{"0": 60}', defaults],
    ['a number', '60', defaults],
    ['an empty list', '[]', []],
    ['300.4, a string, 0 and 150', '[300.4, "x", 0, 150]', [1, 150, 300]],
    ['duplicates and halves', '[120, 60.5, 120]', [61, 120, 120]],
    ['wrong types and an overflow', '[null, true, [60], {"bpm": 60}, "90", 1e999, 90]', [90]],
  ])('%s gives %j', (_, text, list) => {
    if (text !== null) storage.items.set(KEYS.presets, text);
    expect(loadPresets()).toEqual(list);
  });

  test('an unreadable storage gives the defaults', () => {
    useStorage(new MemoryStorage({ [KEYS.presets]: '[60]' }, { reads: true }));
    expect(loadPresets()).toEqual(defaults);
  });
});

describe('saving and resetting', () => {
  test('the list is written in the order the menu holds it and sorted on the next read', () => {
    savePresets([120, 60, 60.5]);
    expect(storage.items.get(KEYS.presets)).toBe('[120,60,60.5]');
    expect(loadPresets()).toEqual([60, 61, 120]);
  });

  test('reset removes the key and gives a copy of the defaults the caller may change', () => {
    savePresets([99]);
    const list = resetPresets();
    expect(storage.items.has(KEYS.presets)).toBe(false);
    expect(list).toEqual(defaults);
    list.push(7);
    expect(DEFAULT_PRESETS).toEqual(defaults);
    expect(resetPresets()).toEqual(defaults);
    const loaded = loadPresets();
    loaded.length = 0;
    expect(loadPresets()).toEqual(defaults);
  });

  test('a write that fails leaves the stored list', () => {
    useStorage(new MemoryStorage({ [KEYS.presets]: '[60]' }, { writes: true }));
    expect(() => savePresets([70])).not.toThrow();
    expect(resetPresets()).toEqual(defaults);
    expect(loadPresets()).toEqual([60]);
  });
});
