// The recordings' table against the recordings themselves: the root of
// every zone, measured from its file the way the sample build measures it,
// must be the root the sample voice divides by (a wrong root plays every
// note of that zone off pitch), and every note the stage can ask for must
// come out at the pitch it names.
import { describe, expect, test } from 'vitest';
import { readdirSync } from 'node:fs';
import { basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import { INSTRUMENTS, measureRoot, ROOTS } from '../../../tools/samples/roots.mjs';
import { readWav } from '../../../tools/samples/wav.mjs';
import { TONE_FREQUENCIES } from '../../stage/scales';
import { SAMPLE_MAP } from './sample-map';
import { MAX_RATE, MIN_RATE, playbackRate } from '../voice-plans';
import { nearestZone } from './zones';

// Sample URLs are relative to the page, web/index.html.
const PAGE_DIR = new URL('../../', import.meta.url);
const SAMPLES_DIR = fileURLToPath(new URL('samples/', PAGE_DIR));

const zones = SAMPLE_MAP.flatMap((list, material) =>
  (list ?? []).map((zone, index) => ({
    material,
    index,
    file: basename(zone.url),
    url: zone.url,
    root: zone.root,
  })),
);

describe('sample roots', () => {
  test('every recording is one zone of one material and has a rule for measuring its root', () => {
    const files = zones.map((z) => z.file).sort();
    expect(new Set(files).size).toBe(files.length);
    expect(readdirSync(SAMPLES_DIR).sort()).toEqual(files);
    expect(ROOTS.map((rule) => rule.file).sort()).toEqual(files);
    // The rule of a file is its own instrument's.
    for (const z of zones) {
      const rule = ROOTS.find((r) => r.file === z.file)!;
      expect(INSTRUMENTS.find((i) => i.name === rule.name)!.material).toBe(z.material);
    }
  });

  test('the zones of every instrument are listed from low to high', () => {
    for (const list of SAMPLE_MAP) {
      if (!list) continue;
      const roots = list.map((z) => z.root);
      expect(roots).toEqual([...roots].sort((a, b) => a - b));
    }
  });

  test.each(zones)('material $material plays $file with its measured root', (z) => {
    const rule = ROOTS.find((r) => r.file === z.file)!;
    const wav = readWav(fileURLToPath(new URL(z.url, PAGE_DIR)));
    // The roots are entered to the hundredth of a hertz.
    expect(z.root).toBeCloseTo(measureRoot(wav, rule), 2);
  });
});

// Every recorded instrument at every tone of the scale: the zone the engine
// chooses, played at the rate the sample voice sets, must sound the tone
// within 10 cents, and the rate must stay within half an octave of the
// recording's own speed (the zones are an octave apart; a few cents over
// the half octave is the measured roots' spread around their targets).
const pairs = SAMPLE_MAP.flatMap((list, material) =>
  list ? TONE_FREQUENCIES.map((frequency, tone) => ({ material, tone, frequency, list })) : [],
);

describe('every tone at its pitch', () => {
  test('eight instruments by 26 tones', () => {
    expect(pairs.length).toBe(208);
  });

  test.each(pairs)('material $material, tone $tone ($frequency Hz)', ({ frequency, list }) => {
    const zone =
      list[
        nearestZone(
          list.map((z) => z.root),
          frequency,
        )
      ]!;
    const rate = playbackRate(frequency, zone.root);
    const played = zone.root * rate;
    expect(Math.abs(1200 * Math.log2(played / frequency))).toBeLessThan(10);
    expect(Math.abs(Math.log2(rate))).toBeLessThan(0.5 + 25 / 1200);
    expect(rate).toBeGreaterThan(MIN_RATE);
    expect(rate).toBeLessThan(MAX_RATE);
  });
});
