import { describe, expect, test } from 'vitest';
import {
  escapeStep,
  keyAction,
  type FocusKind,
  type KeyAction,
  type KeyContext,
  type KeyPress,
} from './key-map';

const press = (key: string, more: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: '',
  shift: false,
  ctrl: false,
  alt: false,
  meta: false,
  repeat: false,
  ...more,
});

const ON_PAGE: KeyContext = { focus: 'page', sheetOpen: false };

// [what is pressed, the action on the page]
const TABLE: [string, KeyPress, KeyAction][] = [
  ['Space', press(' '), { type: 'pause' }],
  ['M', press('m'), { type: 'mute' }],
  ['Shift+M', press('M', { shift: true }), { type: 'mute' }],
  ['L', press('l'), { type: 'lock' }],
  ['T', press('t'), { type: 'tap' }],
  ['P', press('p'), { type: 'practice' }],
  ['Shift+P', press('P', { shift: true }), { type: 'practice' }],
  ['Up', press('ArrowUp'), { type: 'tempo', step: 1, big: false }],
  ['Down', press('ArrowDown'), { type: 'tempo', step: -1, big: false }],
  ['Shift+Up', press('ArrowUp', { shift: true }), { type: 'tempo', step: 1, big: true }],
  ['Shift+Down', press('ArrowDown', { shift: true }), { type: 'tempo', step: -1, big: true }],
  ['Left', press('ArrowLeft'), { type: 'select', step: -1 }],
  ['Right', press('ArrowRight'), { type: 'select', step: 1 }],
  ['Page Up', press('PageUp'), { type: 'tone', step: 1 }],
  ['Page Down', press('PageDown'), { type: 'tone', step: -1 }],
  ['End', press('End'), { type: 'item', step: 1 }],
  ['Home', press('Home'), { type: 'item', step: -1 }],
  ['Delete', press('Delete'), { type: 'remove' }],
  ['N', press('n'), { type: 'newBall' }],
  ['Escape', press('Escape'), { type: 'escape' }],
  ['F1', press('F1'), { type: 'help' }],
  ['?', press('?', { shift: true, code: 'Slash' }), { type: 'help' }],
  // On a Spanish layout ? is Shift on the key right of 0: the sign wins.
  ['? where - sits', press('?', { shift: true, code: 'Minus' }), { type: 'help' }],
  ['1', press('1', { code: 'Digit1' }), { type: 'instrument', index: 0 }],
  ['9', press('9', { code: 'Digit9' }), { type: 'instrument', index: 8 }],
  ['0', press('0', { code: 'Digit0' }), { type: 'instrument', index: 9 }],
  ['-', press('-', { code: 'Minus' }), { type: 'instrument', index: 10 }],
  ['=', press('=', { code: 'Equal' }), { type: 'instrument', index: 11 }],
  ['the keypad 5', press('5', { code: 'Numpad5' }), { type: 'instrument', index: 4 }],
  // The keys right of 0 on a Spanish layout print ' and ¡.
  ["' where - sits", press("'", { code: 'Minus' }), { type: 'instrument', index: 10 }],
  ['¡ where = sits', press('¡', { code: 'Equal' }), { type: 'instrument', index: 11 }],
  // AZERTY: the digit row unshifted prints signs, shifted the digits.
  ['AZERTY & where 1 sits', press('&', { code: 'Digit1' }), { type: 'instrument', index: 0 }],
  ['AZERTY - where 6 sits', press('-', { code: 'Digit6' }), { type: 'instrument', index: 5 }],
  ['AZERTY à where 0 sits', press('à', { code: 'Digit0' }), { type: 'instrument', index: 9 }],
  ['AZERTY ) where - sits', press(')', { code: 'Minus' }), { type: 'instrument', index: 10 }],
  ['AZERTY Shift+6', press('6', { shift: true, code: 'Digit6' }), { type: 'instrument', index: 5 }],
  // AZERTY's letters are where it puts them: M sits right of L.
  ['AZERTY m', press('m', { code: 'Semicolon' }), { type: 'mute' }],
  // Without Latin letters, the place of the letter counts.
  ['Cyrillic ь where M sits', press('ь', { code: 'KeyM' }), { type: 'mute' }],
  ['Cyrillic Т where N sits', press('Т', { shift: true, code: 'KeyN' }), { type: 'newBall' }],
  ['Greek λ where L sits', press('λ', { code: 'KeyL' }), { type: 'lock' }],
];

describe('the key table on the page', () => {
  test.each(TABLE)('%s', (_, p, action) => {
    expect(keyAction(p, ON_PAGE)).toEqual(action);
  });

  test.each([
    ['Enter', press('Enter')],
    ['Tab', press('Tab')],
    ['Backspace', press('Backspace')],
    ['a letter without a shortcut', press('q')],
    ['Shift+1', press('!', { shift: true, code: 'Digit1' })],
    ['Shift+- on a US layout', press('_', { shift: true, code: 'Minus' })],
    ['AZERTY a where Q sits', press('a', { code: 'KeyQ' })],
    ['Cyrillic й where Q sits', press('й', { code: 'KeyQ' })],
    ['a dead key', press('Dead', { code: 'KeyM' })],
  ])('%s is left to the browser', (_, p) => {
    expect(keyAction(p, ON_PAGE)).toBeNull();
  });
});

describe('keys the page leaves alone', () => {
  const modifiers: [string, Partial<KeyPress>][] = [
    ['Ctrl', { ctrl: true }],
    ['Alt', { alt: true }],
    ['Super', { meta: true }],
    ['Ctrl+Shift', { ctrl: true, shift: true }],
  ];
  test.each(modifiers)('no key of the table acts with %s held', (_, held) => {
    for (const [, p] of TABLE) expect(keyAction({ ...p, ...held }, ON_PAGE)).toBeNull();
  });

  test('no key of the table acts in a field, nor with the sheet open, except Escape there', () => {
    for (const sheetOpen of [false, true]) {
      const acting = TABLE.filter(([, p]) => keyAction(p, { focus: 'field', sheetOpen }));
      expect(acting.map(([name]) => name)).toEqual(sheetOpen ? ['Escape'] : []);
    }
  });

  test('Space presses a control a keyboard user focused; every other key still acts there', () => {
    const onControl = { focus: 'control' as FocusKind, sheetOpen: false };
    for (const [name, p, action] of TABLE) {
      expect(keyAction(p, onControl), name).toEqual(name === 'Space' ? null : action);
    }
  });

  test('with the sheet open the stage keys go to the sheet; the others act', () => {
    const sheet = { focus: 'page' as FocusKind, sheetOpen: true };
    const acting = TABLE.filter(([, p]) => keyAction(p, sheet)).map(([, , a]) => a.type);
    expect(new Set(acting)).toEqual(
      new Set(['pause', 'mute', 'lock', 'tap', 'practice', 'instrument', 'escape', 'help']),
    );
  });

  test('a held key steps tempo, selection and tone on, and does nothing else again', () => {
    const repeating = TABLE.filter(([, p]) => keyAction({ ...p, repeat: true }, ON_PAGE)).map(
      ([name]) => name,
    );
    expect(repeating).toEqual([
      'Up',
      'Down',
      'Shift+Up',
      'Shift+Down',
      'Left',
      'Right',
      'Page Up',
      'Page Down',
    ]);
  });
});

describe('Ctrl+Z', () => {
  const ctrlZ = press('z', { ctrl: true, code: 'KeyZ' });
  test.each([
    ['on the page', ON_PAGE, { type: 'undo' }],
    ['with the sheet open', { focus: 'page', sheetOpen: true }, { type: 'undo' }],
    ['on a focused button', { focus: 'control', sheetOpen: false }, { type: 'undo' }],
    // A field keeps its own undo of what was typed.
    ['in a field', { focus: 'field', sheetOpen: true }, null],
  ] as const)('%s', (_, context, action) => {
    expect(keyAction(ctrlZ, context)).toEqual(action);
    expect(keyAction({ ...ctrlZ, key: 'Z' }, context)).toEqual(action);
  });

  test.each([
    ['Z alone', press('z')],
    ['Ctrl+Shift+Z (redo)', press('Z', { ctrl: true, shift: true })],
    ['Ctrl+Alt+Z', press('z', { ctrl: true, alt: true })],
    ['Super+Z', press('z', { meta: true })],
    ['Ctrl+Z held', press('z', { ctrl: true, repeat: true })],
  ])('%s does not undo', (_, p) => {
    expect(keyAction(p, ON_PAGE)).toBeNull();
  });
});

describe('Escape closes one thing at a time', () => {
  test.each([
    [{ sheetOpen: true, instrumentsOpen: true, selected: true }, 'sheet'],
    [{ sheetOpen: false, instrumentsOpen: true, selected: true }, 'instruments'],
    [{ sheetOpen: false, instrumentsOpen: false, selected: true }, 'selection'],
    [{ sheetOpen: false, instrumentsOpen: false, selected: false }, null],
  ] as const)('%o: %s', (state, step) => {
    expect(escapeStep(state)).toBe(step);
  });
});
