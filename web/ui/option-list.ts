// The rules of a select's list drawn by the page (WebKitGTK draws its own
// as a light desktop menu, foreign to the dark sheet): where it opens, and
// what a key does while it is open. Apart from the DOM, so that they are
// tested in Node; select-lists.ts applies them.

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Placement {
  left: number;
  top: number;
  /** At least the select's own width. */
  minWidth: number;
  maxHeight: number;
}

// Kept clear of the window's edges, and of the select it opens from.
const EDGE = 8;
const GAP = 4;
// Below this room under the select the list opens above it, where there is
// more: three options or so still show.
const LEAST_ROOM = 120;

/**
 * Where a list of natural size `list` opens for a select at `anchor` in a
 * window of `view`: under the select if it fits there, else on the side
 * with more room, scrolling within that room.
 */
export function placeList(
  anchor: Box,
  list: { width: number; height: number },
  view: { width: number; height: number },
): Placement {
  const below = view.height - (anchor.top + anchor.height) - GAP - EDGE;
  const above = anchor.top - GAP - EDGE;
  const down = list.height <= below || below >= Math.min(list.height, LEAST_ROOM) || below >= above;
  const room = Math.max(0, down ? below : above);
  const height = Math.min(list.height, room);
  const width = Math.max(list.width, anchor.width);
  const left = Math.max(EDGE, Math.min(anchor.left, view.width - EDGE - width));
  return {
    left,
    top: down ? anchor.top + anchor.height + GAP : anchor.top - GAP - height,
    minWidth: anchor.width,
    maxHeight: room,
  };
}

export type ListKey =
  | { type: 'move'; to: number }
  | { type: 'choose'; index: number }
  | { type: 'close' }
  // Not the list's: the key does what it does elsewhere.
  | { type: 'pass' };

function nextEnabled(enabled: readonly boolean[], from: number, step: 1 | -1): number | null {
  for (let i = from; i >= 0 && i < enabled.length; i += step) if (enabled[i]) return i;
  return null;
}

/**
 * What a key does in an open list whose highlighted option is `active`
 * (`enabled` says which options can be chosen). The arrows, Home, End and
 * the page keys move over disabled options; Enter and Space choose;
 * Escape and Tab close, keeping the choice as it was.
 */
export function listKey(
  key: string,
  active: number,
  enabled: readonly boolean[],
  pageSize: number,
): ListKey {
  const last = enabled.length - 1;
  const move = (to: number | null): ListKey =>
    to === null || to === active ? { type: 'move', to: active } : { type: 'move', to };
  switch (key) {
    case 'ArrowDown':
      return move(nextEnabled(enabled, active + 1, 1));
    case 'ArrowUp':
      return move(nextEnabled(enabled, active - 1, -1));
    case 'Home':
      return move(nextEnabled(enabled, 0, 1));
    case 'End':
      return move(nextEnabled(enabled, last, -1));
    case 'PageDown': {
      const to = Math.min(last, active + pageSize);
      return move(nextEnabled(enabled, to, -1) ?? nextEnabled(enabled, to, 1));
    }
    case 'PageUp': {
      const to = Math.max(0, active - pageSize);
      return move(nextEnabled(enabled, to, 1) ?? nextEnabled(enabled, to, -1));
    }
    case 'Enter':
    case ' ':
      return enabled[active] ? { type: 'choose', index: active } : { type: 'pass' };
    case 'Escape':
    case 'Tab':
      return { type: 'close' };
    default:
      return { type: 'pass' };
  }
}

/**
 * The option that typing `typed` goes to, as a select's own list does: the
 * first enabled one whose label starts with it, searched from the one after
 * `active` for a first letter (so that pressing it again steps through the
 * options that share it) and from `active` itself as the word grows.
 */
export function typedMatch(
  labels: readonly string[],
  enabled: readonly boolean[],
  active: number,
  typed: string,
): number | null {
  const want = typed.toLocaleLowerCase();
  if (want === '') return null;
  const start = want.length === 1 ? active + 1 : active;
  for (let k = 0; k < labels.length; k++) {
    const i = (((start + k) % labels.length) + labels.length) % labels.length;
    if (enabled[i] && labels[i]!.toLocaleLowerCase().startsWith(want)) return i;
  }
  return null;
}
