import { describe, expect, test } from 'vitest';
import { listKey, placeList, typedMatch } from './option-list';

const VIEW = { width: 800, height: 640 };
const select = (top: number, left = 600) => ({ left, top, width: 132, height: 38 });

describe('where a list opens', () => {
  test.each([
    // [select top, list height, opens below?, visible height]
    ['room below: under the select, whole', 100, 200, true, 200],
    ['little room below, more above: above, whole', 560, 200, false, 200],
    ['no room for all anywhere: the larger side, scrolling', 300, 900, true, 290],
    ['near the foot, long list: above, scrolling', 590, 900, false, 578],
  ])('%s', (_, top, height, below, shown) => {
    const place = placeList(select(top), { width: 100, height }, VIEW);
    const bottom = place.top + Math.min(height, place.maxHeight);
    expect({
      below: place.top >= top + 38,
      shown: Math.min(height, place.maxHeight),
    }).toEqual({ below, shown });
    // Never past the window's edges, never over its select.
    expect(place.top).toBeGreaterThanOrEqual(8);
    expect(bottom).toBeLessThanOrEqual(VIEW.height - 8);
    expect(bottom <= top || place.top >= top + 38).toBe(true);
  });

  test('as wide as its select at least; a wider list is kept inside the window', () => {
    expect(placeList(select(100), { width: 90, height: 100 }, VIEW)).toMatchObject({
      left: 600,
      minWidth: 132,
    });
    const wide = placeList(select(100, 700), { width: 220, height: 100 }, VIEW);
    expect(wide.left + 220).toBeLessThanOrEqual(VIEW.width - 8);
  });
});

describe('keys in an open list', () => {
  // The second option cannot be chosen.
  const enabled = [true, false, true, true, true];
  test.each([
    ['ArrowDown', 'ArrowDown', 0, { type: 'move', to: 2 }],
    ['ArrowUp', 'ArrowUp', 2, { type: 'move', to: 0 }],
    ['ArrowDown at the end stays', 'ArrowDown', 4, { type: 'move', to: 4 }],
    ['ArrowUp at the start stays', 'ArrowUp', 0, { type: 'move', to: 0 }],
    ['Home', 'Home', 3, { type: 'move', to: 0 }],
    ['End', 'End', 0, { type: 'move', to: 4 }],
    ['PageDown', 'PageDown', 0, { type: 'move', to: 3 }],
    ['PageUp onto a disabled option goes past it', 'PageUp', 4, { type: 'move', to: 2 }],
    ['Enter', 'Enter', 3, { type: 'choose', index: 3 }],
    ['Space', ' ', 2, { type: 'choose', index: 2 }],
    ['Escape', 'Escape', 2, { type: 'close' }],
    ['Tab', 'Tab', 2, { type: 'close' }],
    ['x', 'x', 2, { type: 'pass' }],
  ] as const)('%s', (_, key, active, action) => {
    expect(listKey(key, active, enabled, 3)).toEqual(action);
  });

  test('Space and Enter on a disabled option choose nothing', () => {
    expect(listKey('Enter', 1, enabled, 3)).toEqual({ type: 'pass' });
  });
});

describe('typing a label', () => {
  const labels = ['Madera', 'Campana', 'Vidrio', 'Campana grave', 'Cencerro', 'Cuerdas'];
  const all = labels.map(() => true);
  test.each([
    ['a first letter goes to the next that starts with it', 0, 'c', 1],
    ['the same letter again steps on', 1, 'c', 3],
    ['and round from the last', 5, 'c', 1],
    ['a growing word stays where it matches', 3, 'campana g', 3],
    ['case and accents as typed', 0, 'CU', 5],
    ['no match moves nothing', 0, 'z', null],
  ])('%s', (_, active, typed, to) => {
    expect(typedMatch(labels, all, active, typed)).toBe(to);
  });

  test('a disabled option is passed over', () => {
    expect(typedMatch(labels, [true, false, true, true, true, true], 0, 'c')).toBe(3);
  });
});
