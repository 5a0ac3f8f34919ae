import { expect, test } from 'vitest';
import { defaultSchemeName, fitsName, keepBothName, SCHEME_NAME_MAX } from './scheme-name';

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

test.each([
  ['free', 'Bells', ['Bells'], 'Bells (2)'],
  ['the next free number', 'Bells', ['Bells', 'Bells (2)', 'Bells (3)'], 'Bells (4)'],
  // The whole stays within the limit, without a space before the number.
  ['a name at the limit', 'a'.repeat(35) + ' bcde', ['x'], 'a'.repeat(35) + ' (2)'],
])('keeping both: %s', (_, name, stored, both) => {
  expect(keepBothName(name, stored)).toBe(both);
  expect(both.length).toBeLessThanOrEqual(SCHEME_NAME_MAX);
});

test.each([
  ['one more within the limit', 'a'.repeat(39), 0, 'b', true],
  ['one past the limit', 'a'.repeat(40), 0, 'b', false],
  ['a paste replacing a selection', 'a'.repeat(40), 10, 'b'.repeat(10), true],
  ['a paste past the limit, refused whole', 'a'.repeat(30), 0, 'b'.repeat(11), false],
])('the name limit: %s', (_, value, selected, inserted, fits) => {
  expect(fitsName(value, selected, inserted)).toBe(fits);
});
