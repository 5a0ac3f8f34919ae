// Saved schemes: a scene with its favourite tempos, kept under a name.
import { KEYS } from './keys';
import { sanitizeTempos } from './presets';
import { sanitizeSceneBalls, storedSceneBall, type SceneBall } from './scene';
import { readJson, writeJson } from './store';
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

function sanitizeScheme(value: unknown): Scheme | null {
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

/** The stored schemes, newest first. */
export function loadSchemes(): Scheme[] {
  return sanitizeSchemes(readJson(KEYS.schemes));
}

function writeSchemes(schemes: readonly Scheme[]): void {
  writeJson(
    KEYS.schemes,
    schemes.map((s) => ({
      name: s.name,
      presets: s.presets,
      balls: s.balls.map(storedSceneBall),
      savedAt: s.savedAt,
    })),
  );
}

/**
 * Stores the scene and tempos under the trimmed name, replacing a scheme of
 * that name, and returns the new list with the new scheme first. A name that
 * is empty once trimmed could never be read back, so nothing is stored then.
 */
export function saveScheme(
  name: string,
  presets: readonly number[],
  balls: readonly SceneBall[],
): Scheme[] {
  const trimmed = name.trim();
  const others = loadSchemes();
  if (trimmed === '') return others;
  const scheme: Scheme = {
    name: trimmed,
    presets: [...presets],
    balls: balls.map(storedSceneBall),
    savedAt: Date.now(),
  };
  const schemes = [scheme, ...others.filter((s) => s.name !== trimmed)];
  writeSchemes(schemes);
  return schemes;
}

/** Removes every scheme of exactly this name and returns the rest. */
export function deleteScheme(name: string): Scheme[] {
  const schemes = loadSchemes();
  const rest = schemes.filter((s) => s.name !== name);
  // Nothing to remove: leave the stored text as it is.
  if (rest.length !== schemes.length) writeSchemes(rest);
  return rest;
}

/**
 * Puts a deleted scheme back as it was, with its time of saving, so that it
 * takes its old place in the list. A scheme saved under its name since is
 * newer and stays: then nothing is put back, and the result is false.
 */
export function restoreScheme(scheme: Scheme): boolean {
  const schemes = loadSchemes();
  if (schemes.some((s) => s.name === scheme.name)) return false;
  writeSchemes(sanitizeSchemes([...schemes, scheme]));
  return true;
}
