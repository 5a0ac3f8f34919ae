// The one door to the page's local storage. Storage may be missing (no
// localStorage at all), refuse access (the getter itself throws when the
// web view disables it) or be full; none of that may ever reach the user or
// stop the program. So every read that fails gives "nothing", which the
// callers turn into their key's default, and every failed write or removal
// is dropped: the running state simply stays in memory.

import { parseJson } from './values';

/** The part of the Web Storage interface that the program uses. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

// undefined: the page's own localStorage, looked up at every use so that a
// storage that fails once can still work later; null: no storage at all.
let chosen: KeyValueStorage | null | undefined;

/**
 * Chooses the backing storage: a given one, null for none, or (without an
 * argument) the page's localStorage again.
 */
export function useStorage(storage?: KeyValueStorage | null): void {
  chosen = storage;
}

function backing(): KeyValueStorage | null {
  if (chosen !== undefined) return chosen;
  // Reading the global may throw (SecurityError), and outside a browser it
  // does not exist; typeof keeps the missing case from throwing.
  return typeof localStorage === 'undefined' ? null : localStorage;
}

/** The stored text of a key, or null when it is absent or cannot be read. */
export function readText(key: string): string | null {
  try {
    const text = backing()?.getItem(key);
    return typeof text === 'string' ? text : null;
  } catch {
    return null;
  }
}

/**
 * The parsed JSON value of a key, or undefined when the key is absent,
 * cannot be read or does not parse (JSON itself has no undefined).
 */
export function readJson(key: string): unknown {
  return parseJson(readText(key));
}

/** Stores a text; a write that fails (quota, access) is dropped. */
export function writeText(key: string, text: string): void {
  try {
    backing()?.setItem(key, text);
  } catch {
    // Dropped: the value lives on in memory for this run.
  }
}

/** Stores a value as JSON; a write that fails is dropped. */
export function writeJson(key: string, value: unknown): void {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return;
  }
  writeText(key, text);
}

/** Removes a key; a removal that fails is dropped. */
export function removeKey(key: string): void {
  try {
    backing()?.removeItem(key);
  } catch {
    // Dropped, like a failed write.
  }
}
