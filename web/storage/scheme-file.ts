// Schemes in a file of their own, to back them up or hand them to another
// player: the file's form (docs/scheme-file.md), reading one back with every
// field checked by the rules of the stored schemes, and merging what it
// holds into the schemes already kept.
//
// A file is taken whole or not at all. The stored list forgives a bad field
// by dropping it, since it is all the user has; a file forgiven that way
// would come in with pieces missing and nobody told. So a field that the
// stored rules would drop makes the whole file damaged. Values in range
// are taken as the rules clamp them, as they would be from storage.
import { sanitizeScheme, storedScheme, type Scheme } from './schemes';
import { isRecord } from './values';

/** What the file says it is, so that another JSON file is not mistaken for one. */
export const SCHEME_FILE_FORMAT = 'zendula.schemes';
/** The one version of the form written and read. */
export const SCHEME_FILE_VERSION = 1;
/** Larger than any list of schemes a person makes (a scheme is well under 2 kB). */
export const SCHEME_FILE_LIMIT_BYTES = 50 * 1024 * 1024;

export interface SchemeFile {
  format: typeof SCHEME_FILE_FORMAT;
  version: typeof SCHEME_FILE_VERSION;
  /** When the file was written, milliseconds since 1970-01-01 UTC. */
  exportedAt: number;
  schemes: Scheme[];
  // `routines` is kept for the routines' stored records: absent until this
  // program keeps routines, and refused when a file holds any (see below).
}

/** Why a file cannot be read; each has its message in both languages. */
export type SchemeFileProblem =
  'tooLarge' | 'notSchemeFile' | 'unknownVersion' | 'damaged' | 'holdsRoutines';

export type SchemeFileReading =
  { ok: true; schemes: Scheme[] } | { ok: false; problem: SchemeFileProblem };

/** The text of a file holding these schemes, in their stored form. */
export function writeSchemeFile(schemes: readonly Scheme[], exportedAt: number): string {
  const file: SchemeFile = {
    format: SCHEME_FILE_FORMAT,
    version: SCHEME_FILE_VERSION,
    exportedAt,
    schemes: schemes.map(storedScheme),
  };
  return `${JSON.stringify(file, null, 2)}\n`;
}

// The fields a stored ball keeps when they are of the right type; one of
// them present and dropped by the rules means the file was damaged.
const BALL_FIELDS = ['x', 'length', 'material', 'note', 'offset', 'voicing', 'bpm', 'angle', 'seq'];

function schemeIsWhole(raw: unknown, scheme: Scheme | null): scheme is Scheme {
  if (!scheme || !isRecord(raw)) return false;
  const { presets, balls, savedAt, name } = raw;
  if (typeof name !== 'string' || name !== name.trim()) return false;
  if (!Array.isArray(presets) || scheme.presets.length !== presets.length) return false;
  if (savedAt !== undefined && typeof savedAt !== 'number') return false;
  if (!Array.isArray(balls) || scheme.balls.length !== balls.length) return false;
  return balls.every((ball, at) => {
    const kept = scheme.balls[at]! as unknown as Record<string, unknown>;
    if (!isRecord(ball)) return false;
    if (ball.playing !== undefined && typeof ball.playing !== 'boolean') return false;
    return BALL_FIELDS.every((field) => ball[field] === undefined || field in kept);
  });
}

/** The schemes of a file's text, or why it cannot be taken. Never throws. */
export function readSchemeFile(text: string): SchemeFileReading {
  // A UTF-16 length at most the byte length's twice: checked before parsing.
  if (text.length > SCHEME_FILE_LIMIT_BYTES) return { ok: false, problem: 'tooLarge' };
  let value: unknown;
  try {
    value = JSON.parse(text) as unknown;
  } catch {
    return { ok: false, problem: 'notSchemeFile' };
  }
  if (!isRecord(value) || value.format !== SCHEME_FILE_FORMAT) {
    return { ok: false, problem: 'notSchemeFile' };
  }
  if (value.version !== SCHEME_FILE_VERSION) return { ok: false, problem: 'unknownVersion' };
  const { schemes: list, routines } = value;
  if (routines !== undefined) {
    if (!Array.isArray(routines)) return { ok: false, problem: 'damaged' };
    if (routines.length > 0) return { ok: false, problem: 'holdsRoutines' };
  }
  if (!Array.isArray(list)) return { ok: false, problem: 'damaged' };
  const schemes: Scheme[] = [];
  const names = new Set<string>();
  for (const raw of list) {
    const scheme = sanitizeScheme(raw);
    if (!schemeIsWhole(raw, scheme) || names.has(scheme.name)) {
      return { ok: false, problem: 'damaged' };
    }
    names.add(scheme.name);
    schemes.push(scheme);
  }
  return { ok: true, schemes };
}

/** What to do with a scheme from a file whose name is already kept. */
export type ClashChoice = 'replace' | 'keepBoth' | 'skip';

/** The names of the file's schemes that are already kept, in the file's order. */
export function clashingNames(kept: readonly Scheme[], incoming: readonly Scheme[]): string[] {
  const names = new Set(kept.map((s) => s.name));
  return incoming.filter((s) => names.has(s.name)).map((s) => s.name);
}

/** "Name (2)", "Name (3)", …: the first not taken. */
export function keptBothName(name: string, taken: ReadonlySet<string>): string {
  let n = 2;
  while (taken.has(`${name} (${n})`)) n++;
  return `${name} (${n})`;
}

export interface Merge {
  /** The new stored list, newest first. */
  schemes: Scheme[];
  /** How many of the file's schemes came in. */
  added: number;
}

/**
 * The kept schemes with the file's merged in: a new name is added, a
 * clashing one replaces, joins under a new name or is skipped as chosen
 * (skipped when no choice was given). Each keeps its own time of saving.
 */
export function mergeSchemes(
  kept: readonly Scheme[],
  incoming: readonly Scheme[],
  choices: ReadonlyMap<string, ClashChoice>,
): Merge {
  let schemes = [...kept];
  const taken = new Set(kept.map((s) => s.name));
  const clashing = new Set(taken);
  let added = 0;
  for (const scheme of incoming) {
    let name = scheme.name;
    if (clashing.has(name)) {
      const choice = choices.get(name) ?? 'skip';
      if (choice === 'skip') continue;
      if (choice === 'replace') schemes = schemes.filter((s) => s.name !== name);
      else name = keptBothName(name, taken);
    }
    taken.add(name);
    schemes.push({ ...scheme, name });
    added++;
  }
  // Newest first, as the stored list is read; the sort is stable.
  schemes.sort((a, b) => b.savedAt - a.savedAt);
  return { schemes, added };
}
