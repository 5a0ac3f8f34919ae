// Routines: an ordered list of saved schemes, each played for so many bars
// of its lead or so many minutes, then the next, to the end or around again.
// An item names its scheme; a scheme deleted since is kept in the routine
// (it may come back by undo, or under its name again) and skipped when run.
// The list is stored whole, so making, ordering and deleting are changes of
// the list, made here apart from the storage.
import { clamp, isFiniteNumber, isRecord } from './values';

export const ROUTINE_MAX_BARS = 999;
export const ROUTINE_MIN_MINUTES = 0.5;
export const ROUTINE_MAX_MINUTES = 120;

export type RoutineItem = { scheme: string; bars: number } | { scheme: string; minutes: number };

export interface Routine {
  /** The name, trimmed and never empty; unique in the list. */
  name: string;
  /** After the last item, the first again. */
  loop: boolean;
  items: RoutineItem[];
}

/** An item of a parsed JSON element: bars a whole 1..999, minutes 0.5..120; null without a scheme or length. */
export function sanitizeRoutineItem(value: unknown): RoutineItem | null {
  if (!isRecord(value) || typeof value.scheme !== 'string') return null;
  const scheme = value.scheme.trim();
  if (scheme === '') return null;
  if (isFiniteNumber(value.bars)) {
    return { scheme, bars: clamp(Math.round(value.bars), 1, ROUTINE_MAX_BARS) };
  }
  if (isFiniteNumber(value.minutes)) {
    return { scheme, minutes: clamp(value.minutes, ROUTINE_MIN_MINUTES, ROUTINE_MAX_MINUTES) };
  }
  return null;
}

/** A routine of a parsed JSON element, or null when it has no name; bad items are dropped alone. */
export function sanitizeRoutine(value: unknown): Routine | null {
  if (!isRecord(value) || typeof value.name !== 'string') return null;
  const name = value.name.trim();
  if (name === '') return null;
  const items: RoutineItem[] = [];
  for (const element of Array.isArray(value.items) ? value.items : []) {
    const item = sanitizeRoutineItem(element);
    if (item) items.push(item);
  }
  return { name, loop: value.loop === true, items };
}

/** The valid routines of a parsed JSON value, in their order; a repeated name keeps the first. */
export function sanitizeRoutines(value: unknown): Routine[] {
  if (!Array.isArray(value)) return [];
  const routines: Routine[] = [];
  for (const element of value) {
    const routine = sanitizeRoutine(element);
    if (routine && !routines.some((r) => r.name === routine.name)) routines.push(routine);
  }
  return routines;
}

/** A routine in its stored form. */
export function storedRoutine(r: Routine): Routine {
  return {
    name: r.name,
    loop: r.loop,
    items: r.items.map((i) =>
      'bars' in i ? { scheme: i.scheme, bars: i.bars } : { scheme: i.scheme, minutes: i.minutes },
    ),
  };
}

/** A name for a new routine: `base`, or `base 2`, `base 3` … when taken. */
export function freeRoutineName(routines: readonly Routine[], base: string): string {
  const taken = (name: string): boolean => routines.some((r) => r.name === name);
  if (!taken(base)) return base;
  let n = 2;
  while (taken(`${base} ${n}`)) n++;
  return `${base} ${n}`;
}

/** The list with routine `from` named `to` (trimmed); unchanged when empty, taken or absent. */
export function withRoutineRenamed(routines: Routine[], from: string, to: string): Routine[] {
  const name = to.trim();
  if (name === '' || name === from || routines.some((r) => r.name === name)) return routines;
  if (!routines.some((r) => r.name === from)) return routines;
  return routines.map((r) => (r.name === from ? { ...r, name } : r));
}

/** The list with a routine moved by `by` places (−1 up, +1 down), kept within the list. */
export function withRoutineMoved(routines: Routine[], name: string, by: number): Routine[] {
  const i = routines.findIndex((r) => r.name === name);
  const j = Math.min(Math.max(i + by, 0), routines.length - 1);
  if (i < 0 || i === j) return routines;
  const list = [...routines];
  const [moved] = list.splice(i, 1);
  list.splice(j, 0, moved!);
  return list;
}

/** The list with a deleted routine back at `index`; unchanged when its name is taken since. */
export function withRoutineRestored(
  routines: Routine[],
  routine: Routine,
  index: number,
): Routine[] {
  if (routines.some((r) => r.name === routine.name)) return routines;
  const list = [...routines];
  list.splice(Math.min(Math.max(index, 0), list.length), 0, routine);
  return list;
}

/** The items of a routine whose schemes are there, by their places in the routine. */
export function playableItems(routine: Routine, schemes: readonly string[]): number[] {
  const found = new Set(schemes);
  return routine.items.flatMap((item, i) => (found.has(item.scheme) ? [i] : []));
}
