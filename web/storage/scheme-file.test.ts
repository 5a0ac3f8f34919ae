import { describe, expect, test } from 'vitest';
import {
  clashingNames,
  mergeSchemes,
  readSchemeFile,
  SCHEME_FILE_LIMIT_BYTES,
  writeSchemeFile,
  type ClashChoice,
} from './scheme-file';
import type { Scheme } from './schemes';

const scheme = (name: string, savedAt: number, bpm = 60): Scheme => ({
  name,
  presets: [60, 120],
  balls: [{ x: 0.5, length: 0.4, material: 8, note: 12, voicing: 3, bpm, seq: 1, playing: true }],
  savedAt,
});

// A file as written, with one field of it set to something else.
function fileWith(
  change: (file: { schemes: Record<string, unknown>[] } & Record<string, unknown>) => void,
) {
  const file = JSON.parse(writeSchemeFile([scheme('A', 2), scheme('B', 1)], 9)) as {
    schemes: Record<string, unknown>[];
  } & Record<string, unknown>;
  change(file);
  return JSON.stringify(file);
}
const ballOf = (file: { schemes: Record<string, unknown>[] }) =>
  (file.schemes[0]!.balls as Record<string, unknown>[])[0]!;

describe('a file of schemes', () => {
  test('reads back as the schemes written, in their stored form', () => {
    const schemes = [scheme('Polyrhythm', 20), scheme('Bells', 10, 90.5)];
    const text = writeSchemeFile(schemes, 30);
    expect(JSON.parse(text)).toMatchObject({
      format: 'zendula.schemes',
      version: 1,
      exportedAt: 30,
    });
    expect(readSchemeFile(text)).toEqual({ ok: true, schemes });
  });

  test('values out of range are clamped as stored schemes are', () => {
    const text = fileWith((f) => {
      ballOf(f).bpm = 999;
      f.schemes[0]!.presets = [0, 120];
    });
    const reading = readSchemeFile(text);
    expect(reading.ok && reading.schemes[0]!.balls[0]!.bpm).toBe(300);
    expect(reading.ok && reading.schemes[0]!.presets).toEqual([1, 120]);
  });

  // Every file that must be refused whole, with why.
  test.each([
    ['not JSON', 'PK\u0003\u0004 a zip', 'notSchemeFile'],
    ['empty', '', 'notSchemeFile'],
    ['JSON of something else', '{"name":"A","presets":[]}', 'notSchemeFile'],
    ['a stored list of schemes', JSON.stringify([scheme('A', 1)]), 'notSchemeFile'],
    ['a later version', fileWith((f) => (f.version = 2)), 'unknownVersion'],
    ['a version as text', fileWith((f) => (f.version = '1')), 'unknownVersion'],
    ['schemes not a list', fileWith((f) => (f.schemes = {} as never)), 'damaged'],
    ['a scheme without a name', fileWith((f) => delete f.schemes[1]!.name), 'damaged'],
    ['a name of blanks', fileWith((f) => (f.schemes[1]!.name = '  ')), 'damaged'],
    ['tempos as text', fileWith((f) => (f.schemes[0]!.presets = [60, 'fast'])), 'damaged'],
    ['a time as text', fileWith((f) => (f.schemes[0]!.savedAt = 'today')), 'damaged'],
    ['a ball without its place', fileWith((f) => delete ballOf(f).x), 'damaged'],
    ['a tempo as text', fileWith((f) => (ballOf(f).bpm = '60')), 'damaged'],
    ['a tone that is null', fileWith((f) => (ballOf(f).note = null)), 'damaged'],
    ['playing as a number', fileWith((f) => (ballOf(f).playing = 1)), 'damaged'],
    ['balls not a list', fileWith((f) => (f.schemes[0]!.balls = 'none')), 'damaged'],
    ['the same name twice', fileWith((f) => (f.schemes[1]!.name = 'A')), 'damaged'],
    ['routines not a list', fileWith((f) => (f.routines = 'x')), 'damaged'],
    ['routines', fileWith((f) => (f.routines = [{ name: 'R' }])), 'holdsRoutines'],
    ['larger than the limit', ' '.repeat(SCHEME_FILE_LIMIT_BYTES + 1), 'tooLarge'],
  ])('%s is refused', (_, text, problem) => {
    expect(readSchemeFile(text)).toEqual({ ok: false, problem });
  });

  test('an empty list of routines is no routine', () => {
    expect(readSchemeFile(fileWith((f) => (f.routines = []))).ok).toBe(true);
  });
});

describe('merging a file into the kept schemes', () => {
  const kept = [scheme('A', 30), scheme('A (2)', 20), scheme('C', 10)];
  const incoming = [scheme('A', 25, 150), scheme('B', 5), scheme('C', 40, 77)];

  test('the clashing names are the kept ones, in the file order', () => {
    expect(clashingNames(kept, incoming)).toEqual(['A', 'C']);
  });

  test.each<[string, ClashChoice | undefined, string[], number]>([
    // Keep both: the first free "(n)", since "A (2)" is taken.
    ['keep both', 'keepBoth', ['C (2)', 'A', 'A (3)', 'A (2)', 'C', 'B'], 3],
    ['replace', 'replace', ['C', 'A', 'A (2)', 'B'], 3],
    ['skip', 'skip', ['A', 'A (2)', 'C', 'B'], 1],
    ['no answer skips', undefined, ['A', 'A (2)', 'C', 'B'], 1],
  ])('%s: newest first, each with its own time', (_, choice, names, added) => {
    const choices = new Map<string, ClashChoice>();
    if (choice) for (const n of ['A', 'C']) choices.set(n, choice);
    const merge = mergeSchemes(kept, incoming, choices);
    expect(merge.schemes.map((s) => s.name)).toEqual(names);
    expect(merge.added).toBe(added);
  });

  test('a replaced scheme is the file’s, a kept-both copy too', () => {
    const choices = new Map<string, ClashChoice>([
      ['A', 'replace'],
      ['C', 'keepBoth'],
    ]);
    const { schemes } = mergeSchemes(kept, incoming, choices);
    expect(schemes.find((s) => s.name === 'A')!.balls[0]!.bpm).toBe(150);
    expect(schemes.find((s) => s.name === 'C (2)')!.balls[0]!.bpm).toBe(77);
    expect(schemes.find((s) => s.name === 'C')!.balls[0]!.bpm).toBe(60);
  });
});
