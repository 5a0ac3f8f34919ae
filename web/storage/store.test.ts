import { afterEach, describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { readJson, readText, removeKey, useStorage, writeJson, writeText } from './store';

afterEach(() => {
  useStorage();
  Reflect.deleteProperty(globalThis, 'localStorage');
});

describe('the page storage, looked up lazily', () => {
  test('without any localStorage (as in Node) reads give nothing and writes are dropped', () => {
    expect('localStorage' in globalThis).toBe(false);
    expect(() => writeText('k', 'v')).not.toThrow();
    expect(() => writeJson('k', [1])).not.toThrow();
    expect(() => removeKey('k')).not.toThrow();
    expect(readText('k')).toBeNull();
    expect(readJson('k')).toBeUndefined();
  });

  test('a localStorage whose getter throws (disabled storage) is treated as none', () => {
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new DOMException('denied', 'SecurityError');
      },
    });
    expect(() => writeText('k', 'v')).not.toThrow();
    expect(() => removeKey('k')).not.toThrow();
    expect(readText('k')).toBeNull();
  });

  test('a localStorage that appears later is used from then on', () => {
    writeText('k', 'lost');
    const storage = new MemoryStorage();
    Object.defineProperty(globalThis, 'localStorage', { configurable: true, value: storage });
    writeText('k', 'kept');
    expect(storage.items.get('k')).toBe('kept');
    expect(readText('k')).toBe('kept');
  });
});

describe('a storage that fails', () => {
  test('reads that throw give nothing', () => {
    useStorage(new MemoryStorage({ k: '[1]' }, { reads: true }));
    expect(readText('k')).toBeNull();
    expect(readJson('k')).toBeUndefined();
  });

  test('writes and removals that throw are dropped and leave the stored value', () => {
    const storage = new MemoryStorage({ k: 'old' }, { writes: true });
    useStorage(storage);
    expect(() => writeText('k', 'new')).not.toThrow();
    expect(() => writeJson('k', { a: 1 })).not.toThrow();
    expect(() => removeKey('k')).not.toThrow();
    expect(readText('k')).toBe('old');
  });

  test('a value JSON cannot write is dropped', () => {
    const storage = new MemoryStorage({ k: 'old' });
    useStorage(storage);
    const cycle: Record<string, unknown> = {};
    cycle.self = cycle;
    expect(() => writeJson('k', cycle)).not.toThrow();
    expect(() => writeJson('k', 10n)).not.toThrow();
    expect(readText('k')).toBe('old');
  });
});

describe('readJson', () => {
  test.each([
    ['absent', undefined, undefined],
    ['empty text', '', undefined],
    ['broken JSON', '[1, 2', undefined],
    ['plain words', 'hello', undefined],
    ['JSON null', 'null', null],
    ['a number', '12.5', 12.5],
    ['an array', '[1,"a"]', [1, 'a']],
  ])('%s gives %j', (_, text, value) => {
    useStorage(new MemoryStorage(text === undefined ? {} : { k: text }));
    expect(readJson('k')).toEqual(value);
  });
});
