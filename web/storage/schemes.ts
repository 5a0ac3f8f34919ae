// Saved schemes: a scene with its favourite tempos, kept under a name. The
// list is stored whole, so saving, deleting and restoring are changes of
// the list, made here apart from the storage.
import { sanitizeTempos } from './presets';
import { sanitizeSceneBalls, storedSceneBall, type SceneBall } from './scene';
import { isFiniteNumber, isRecord } from './values';

export interface Scheme {
  /** The name, trimmed and never empty. */
  name: string;
  /** The favourite tempos saved with it. */
  presets: number[];
  /** The scene saved with it. */
  balls: SceneBall[];
  /** Time of saving, milliseconds since 1970-01-01 UTC; 0 when unknown. */
  savedAt: number;
}

/** A valid scheme of one parsed JSON element, or null when it has no name or tempo list. */
export function sanitizeScheme(value: unknown): Scheme | null {
  if (!isRecord(value)) return null;
  const { name, presets, balls, savedAt } = value;
  if (typeof name !== 'string' || !Array.isArray(presets)) return null;
  const trimmed = name.trim();
  if (trimmed === '') return null;
  return {
    name: trimmed,
    presets: sanitizeTempos(presets),
    balls: sanitizeSceneBalls(balls),
    savedAt: isFiniteNumber(savedAt) ? savedAt : 0,
  };
}

/**
 * The valid schemes of a parsed JSON value, newest first (the sort is
 * stable: equal times keep their stored order).
 */
export function sanitizeSchemes(value: unknown): Scheme[] {
  if (!Array.isArray(value)) return [];
  const schemes: Scheme[] = [];
  for (const element of value) {
    const scheme = sanitizeScheme(element);
    if (scheme) schemes.push(scheme);
  }
  return schemes.sort((a, b) => b.savedAt - a.savedAt);
}

/** A scheme in its stored form, its balls as stored records. */
export function storedScheme(s: Scheme): Scheme {
  return {
    name: s.name,
    presets: s.presets,
    balls: s.balls.map(storedSceneBall),
    savedAt: s.savedAt,
  };
}

/**
 * The list with the scene and tempos saved under the trimmed name, first,
 * replacing a scheme of that name. A name that is empty once trimmed could
 * never be read back, so then the list is given back unchanged.
 */
export function withScheme(
  schemes: Scheme[],
  name: string,
  presets: readonly number[],
  balls: readonly SceneBall[],
  savedAt: number,
): Scheme[] {
  const trimmed = name.trim();
  if (trimmed === '') return schemes;
  const scheme: Scheme = {
    name: trimmed,
    presets: [...presets],
    balls: balls.map(storedSceneBall),
    savedAt,
  };
  return [scheme, ...schemes.filter((s) => s.name !== trimmed)];
}

/** The list without every scheme of exactly this name; unchanged when there is none. */
export function withoutScheme(schemes: Scheme[], name: string): Scheme[] {
  const rest = schemes.filter((s) => s.name !== name);
  return rest.length === schemes.length ? schemes : rest;
}

/**
 * The list with the scheme `from` named `to` (trimmed), in its place and
 * with its time of saving. Unchanged when there is no such scheme, the new
 * name is empty, or another scheme has it: a rename replaces nothing.
 */
export function withRenamed(schemes: Scheme[], from: string, to: string): Scheme[] {
  const name = to.trim();
  if (name === '' || name === from || schemes.some((s) => s.name === name)) return schemes;
  if (!schemes.some((s) => s.name === from)) return schemes;
  return schemes.map((s) => (s.name === from ? { ...s, name } : s));
}

/**
 * The list with a deleted scheme back in its old place (by its time of
 * saving). A scheme saved under its name since is newer and stays: then
 * the list is given back unchanged.
 */
export function withRestored(schemes: Scheme[], scheme: Scheme): Scheme[] {
  if (schemes.some((s) => s.name === scheme.name)) return schemes;
  return sanitizeSchemes([...schemes, scheme]);
}
