// The root of every recording, measured from the recording itself the way
// the sample build measures it, must be the root the sample voice divides
// by: a wrong root plays every note of that instrument off pitch.
import { describe, expect, test } from 'vitest';
import { readdirSync } from 'node:fs';
import { basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import { measureRoot, ROOTS } from '../../tools/samples/roots.mjs';
import { readWav } from '../../tools/samples/wav.mjs';
import { SAMPLE_MAP } from './sample-map';

// Sample URLs are relative to the page, web/index.html.
const PAGE_DIR = new URL('../', import.meta.url);
const SAMPLES_DIR = fileURLToPath(new URL('samples/', PAGE_DIR));

const sampled = SAMPLE_MAP.flatMap((entry, material) =>
  entry ? [{ material, file: basename(entry.url), url: entry.url, root: entry.root }] : [],
);

describe('sample roots', () => {
  test('every recording is played by one material and has a rule for measuring its root', () => {
    const files = sampled.map((s) => s.file).sort();
    expect(readdirSync(SAMPLES_DIR).sort()).toEqual(files);
    expect(ROOTS.map((rule) => rule.file).sort()).toEqual(files);
  });

  test.each(sampled)('material $material plays $file with its measured root', (s) => {
    const rule = ROOTS.find((r) => r.file === s.file)!;
    const wav = readWav(fileURLToPath(new URL(s.url, PAGE_DIR)));
    // The roots are entered to the hundredth of a hertz.
    expect(s.root).toBeCloseTo(measureRoot(wav, rule), 2);
  });
});
