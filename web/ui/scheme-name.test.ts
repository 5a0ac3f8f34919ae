import { expect, test } from 'vitest';
import { defaultSchemeName } from './scheme-name';

test.each([
  ['none stored', 'Scheme', [], 'Scheme 1'],
  ['two stored', 'Scheme', ['Groove', 'Bells'], 'Scheme 3'],
  ['three stored, in Spanish', 'Esquema', ['a', 'b', 'c'], 'Esquema 4'],
  // After a deletion the count alone would give a name still in use.
  ['Scheme 1 and Scheme 3 stored', 'Scheme', ['Scheme 1', 'Scheme 3'], 'Scheme 4'],
  ['several taken names are skipped', 'Scheme', ['Scheme 4', 'x', 'Scheme 5'], 'Scheme 6'],
  ['names below the count are not reused', 'Scheme', ['Scheme 3', 'y'], 'Scheme 4'],
])('%s', (_, word, stored, name) => {
  expect(defaultSchemeName(word, stored)).toBe(name);
});
