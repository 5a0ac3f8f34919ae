import { expect, test } from 'vitest';
import { MAX_SEED, newSeed, parseSeed } from './seed';

test.each([
  ['7', 7],
  [' 0 ', 0],
  ['4294967295', MAX_SEED],
  ['4294967296', null],
  ['-1', null],
  ['1e3', null],
  ['2.5', null],
  ['', null],
  ['12345678901', null],
])('a seed typed as “%s”', (typed, seed) => {
  expect(parseSeed(typed)).toBe(seed);
});

test('a new seed is one the field takes back', () => {
  for (let i = 0; i < 100; i++) expect(parseSeed(String(newSeed()))).not.toBeNull();
});
