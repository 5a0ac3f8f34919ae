import { describe, expect, test } from 'vitest';
import {
  freeRoutineName,
  playableItems,
  withRoutineMoved,
  withRoutineRenamed,
  withRoutineRestored,
  type Routine,
} from './routines';

const r = (name: string, schemes: string[] = []): Routine => ({
  name,
  loop: false,
  items: schemes.map((scheme) => ({ scheme, bars: 4 })),
});
const names = (list: Routine[]) => list.map((x) => x.name);

describe('the list of routines', () => {
  const list = [r('A'), r('B'), r('C')];

  test.each([
    ['B', -1, ['B', 'A', 'C']],
    ['B', 1, ['A', 'C', 'B']],
    ['A', -1, ['A', 'B', 'C']],
    ['C', 1, ['A', 'B', 'C']],
    ['Z', 1, ['A', 'B', 'C']],
  ] as const)('%s moved by %d', (name, by, expected) => {
    expect(names(withRoutineMoved(list, name, by))).toEqual(expected);
  });

  test('a rename keeps the place; an empty, unchanged or taken name changes nothing', () => {
    expect(names(withRoutineRenamed(list, 'B', '  Scales '))).toEqual(['A', 'Scales', 'C']);
    for (const to of ['', '   ', 'B', 'C']) expect(withRoutineRenamed(list, 'B', to)).toBe(list);
    expect(withRoutineRenamed(list, 'Z', 'Y')).toBe(list);
  });

  test('a deleted routine comes back in its place, unless its name was taken since', () => {
    const without = [r('A'), r('C')];
    expect(names(withRoutineRestored(without, r('B'), 1))).toEqual(['A', 'B', 'C']);
    expect(names(withRoutineRestored(without, r('B'), 9))).toEqual(['A', 'C', 'B']);
    expect(withRoutineRestored(list, r('B'), 0)).toBe(list);
  });

  test('a new name is free', () => {
    expect(freeRoutineName([], 'Routine')).toBe('Routine');
    expect(freeRoutineName([r('Routine'), r('Routine 2')], 'Routine')).toBe('Routine 3');
  });
});

test('an item whose scheme is gone is kept in the routine and left out when it runs', () => {
  const routine = r('R', ['Evening', 'Gone', 'Morning', 'Gone']);
  expect(playableItems(routine, ['Morning', 'Evening'])).toEqual([0, 2]);
  expect(routine.items).toHaveLength(4);
  expect(playableItems(routine, [])).toEqual([]);
});
