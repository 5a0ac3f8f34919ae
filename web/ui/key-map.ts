// Which key does what. The page listens for keys as a whole, so the rules
// that keep a shortcut from stealing a key from where the user is typing or
// pressing a button live here, apart from the DOM.

export type KeyAction =
  | { type: 'pause' }
  | { type: 'mute' }
  | { type: 'lock' }
  | { type: 'tap' }
  | { type: 'practice' }
  | { type: 'item'; step: 1 | -1 }
  | { type: 'tempo'; step: 1 | -1; big: boolean }
  | { type: 'select'; step: 1 | -1 }
  | { type: 'tone'; step: 1 | -1 }
  | { type: 'remove' }
  | { type: 'newBall' }
  | { type: 'instrument'; index: number }
  | { type: 'undo' }
  | { type: 'escape' }
  | { type: 'help' };

/** The parts of a keydown event the map reads. */
export interface KeyPress {
  key: string; // KeyboardEvent.key
  code: string; // KeyboardEvent.code: where the key sits, whatever it prints
  shift: boolean;
  ctrl: boolean;
  alt: boolean;
  meta: boolean; // Super
  repeat: boolean; // held down
}

/**
 * What has the focus: a field that takes typed keys (text, number, select),
 * a control that a keyboard user has focused and that Space presses
 * (button, check box, tab), or the page itself.
 */
export type FocusKind = 'field' | 'control' | 'page';

export interface KeyContext {
  focus: FocusKind;
  sheetOpen: boolean;
}

// Keys by what they print. Letters in either case: Shift or Caps Lock must
// not turn a shortcut off.
const BY_KEY: Readonly<Record<string, KeyAction>> = {
  ' ': { type: 'pause' },
  m: { type: 'mute' },
  M: { type: 'mute' },
  l: { type: 'lock' },
  L: { type: 'lock' },
  t: { type: 'tap' },
  T: { type: 'tap' },
  p: { type: 'practice' },
  P: { type: 'practice' },
  n: { type: 'newBall' },
  N: { type: 'newBall' },
  Delete: { type: 'remove' },
  Escape: { type: 'escape' },
  F1: { type: 'help' },
  '?': { type: 'help' },
  ArrowLeft: { type: 'select', step: -1 },
  ArrowRight: { type: 'select', step: 1 },
  PageUp: { type: 'tone', step: 1 },
  PageDown: { type: 'tone', step: -1 },
  // A running routine's items: keys that nothing else takes, so that a
  // foot pedal sending one of them drives the routine hands-free.
  End: { type: 'item', step: 1 },
  Home: { type: 'item', step: -1 },
};

/** The keys of the instrument menu's twelve entries, in its order. */
export const INSTRUMENT_KEYS: readonly string[] = [
  '1',
  '2',
  '3',
  '4',
  '5',
  '6',
  '7',
  '8',
  '9',
  '0',
  '-',
  '=',
];

// The digit row and the two keys right of it print other signs on other
// layouts (AZERTY's digit row gives & é " ' ( - è _ ç à unshifted, a
// Spanish layout ' and ¡ right of 0); where a key sits is what counts.
const INSTRUMENT_CODES: Readonly<Record<string, number>> = {
  Digit1: 0,
  Digit2: 1,
  Digit3: 2,
  Digit4: 3,
  Digit5: 4,
  Digit6: 5,
  Digit7: 6,
  Digit8: 7,
  Digit9: 8,
  Digit0: 9,
  Minus: 10,
  Equal: 11,
};

const LATIN_LETTER = /^[a-z]$/i;

// Keys that act on the balls. The open sheet covers the stage and keeps
// arrows and pages for itself (scrolling, moving between tabs); its cards
// would no longer show the balls if a key changed them underneath.
const STAGE_ACTIONS: ReadonlySet<KeyAction['type']> = new Set([
  'tempo',
  'select',
  'tone',
  'remove',
  'newBall',
  'item',
]);

// Holding these down steps on; every other action happens once per press.
const REPEATING: ReadonlySet<KeyAction['type']> = new Set(['tempo', 'select', 'tone']);

function actionOf(press: KeyPress): KeyAction | null {
  if (press.key === 'ArrowUp' || press.key === 'ArrowDown') {
    return { type: 'tempo', step: press.key === 'ArrowUp' ? 1 : -1, big: press.shift };
  }
  const known = BY_KEY[press.key];
  if (known) return known;
  // Unshifted, the digit row chooses by place; shifted it prints other
  // signs on most layouts, and only the digit it prints (AZERTY) counts.
  const placed = INSTRUMENT_CODES[press.code];
  if (placed !== undefined && !press.shift) return { type: 'instrument', index: placed };
  const digit = INSTRUMENT_KEYS.indexOf(press.key);
  if (digit >= 0) return { type: 'instrument', index: digit };
  // A layout without Latin letters (Cyrillic, Greek, ...): the letter keys
  // act where their Latin letter sits.
  const letter = /^Key([A-Z])$/.exec(press.code)?.[1];
  if (letter && press.key.length === 1 && !LATIN_LETTER.test(press.key)) {
    return BY_KEY[letter.toLowerCase()] ?? null;
  }
  return null;
}

/**
 * The action of a key press, or null when the key is left to the browser:
 * with Ctrl, Alt or Super held (the desktop's; but Ctrl+Z brings back what
 * was just deleted, also from the open sheet), in a field (the field's; but
 * Escape still closes the sheet, as any dialog closes), Space on a control
 * a keyboard user has focused (it presses that control), the stage's keys
 * while the sheet is open, and a held key that does not step.
 */
export function keyAction(press: KeyPress, context: KeyContext): KeyAction | null {
  if (isUndo(press)) {
    // In a field Ctrl+Z is the field's own undo of what was typed.
    return context.focus === 'field' || press.repeat ? null : { type: 'undo' };
  }
  if (press.ctrl || press.alt || press.meta) return null;
  const action = actionOf(press);
  if (!action) return null;
  if (context.focus === 'field') {
    return action.type === 'escape' && context.sheetOpen && !press.repeat ? action : null;
  }
  if (action.type === 'pause' && context.focus === 'control') return null;
  if (context.sheetOpen && STAGE_ACTIONS.has(action.type)) return null;
  if (press.repeat && !REPEATING.has(action.type)) return null;
  return action;
}

// Ctrl+Z, the desktop's undo: the one shortcut with Ctrl. By the letter it
// prints, as the desktop's own undo goes; Ctrl+Shift+Z (redo) is not it.
function isUndo(press: KeyPress): boolean {
  return (
    press.ctrl &&
    !press.alt &&
    !press.meta &&
    !press.shift &&
    (press.key === 'z' || press.key === 'Z')
  );
}

/** What Escape closes or clears, in this order of precedence. */
export type EscapeStep = 'sheet' | 'instruments' | 'selection' | null;

export function escapeStep(state: {
  sheetOpen: boolean;
  instrumentsOpen: boolean;
  selected: boolean;
}): EscapeStep {
  if (state.sheetOpen) return 'sheet';
  if (state.instrumentsOpen) return 'instruments';
  if (state.selected) return 'selection';
  return null;
}
