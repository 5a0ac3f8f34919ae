// Pitch and level of the voices, measured on rendered sound.
import { beforeAll, describe, expect, test } from 'vitest';
import { MATERIALS } from '../../web/audio/materials';
import {
  MASTER,
  QUIET,
  RATE,
  WINDOW,
  amplitudeAt,
  cents,
  hannMean,
  useAudioSite,
  peakFrequency,
  spectrum,
  unpack,
} from './audio-support';

const shared = useAudioSite(true);

const START = 0.1;

// Mean envelope of a partial over the measuring window from its peak: an
// exponential fade from `peak` (at `attack`) to QUIET (at `decay`).
function meanFade(peak: number, decay: number, attack: number): number {
  const k = Math.log(peak / QUIET) / (decay - attack);
  return hannMean((t) => peak * Math.exp(-k * t), WINDOW);
}

// Renders one click (time START) with a fresh engine without recordings.
async function renderClick(
  accent: string,
  accented: boolean,
  tone: object,
  decay = 1,
): Promise<Float32Array> {
  const packed = await shared.page.evaluate(
    async ({ accent, accented, tone, decay, start }) => {
      const { audio: A } = (window as any).mods;
      const { ctx, engine } = A.offlineEngine(1, { sampleBase: A.withoutSamples() });
      engine.setAccent(accent);
      engine.click(start, accented, tone, decay);
      return A.renderPacked(ctx);
    },
    { accent, accented, tone, decay, start: START },
  );
  return unpack(packed);
}

describe('a plain Organ A4, single note', () => {
  let data: Float32Array;
  beforeAll(async () => {
    data = await renderClick('soft', false, { material: 5, fundamental: 440, intervals: [0] });
  });
  const organ = MATERIALS[5]!;
  const attack = organ.attack!;

  test('partials at 440, 880, 1320, 1760, 2640 and 3520 Hz', () => {
    const from = Math.round((START + attack) * RATE);
    const mag = spectrum(data, from, Math.round(0.3 * RATE), 1 << 16);
    for (const f of [440, 880, 1320, 1760, 2640, 3520]) {
      expect(Math.abs(peakFrequency(mag, 1 << 16, f - 100, f + 100) - f)).toBeLessThan(0.5);
    }
  });

  test("levels are the row's plain peaks (0.204, 0.136, 0.0952, 0.068, 0.0408, 0.0272)", () => {
    const from = Math.round((START + attack) * RATE);
    const peaks = [0.204, 0.136, 0.0952, 0.068, 0.0408, 0.0272];
    organ.partials.forEach((p, i) => {
      const measured = amplitudeAt(data, 440 * p.ratio, from, WINDOW);
      const expected = MASTER * meanFade(peaks[i]!, p.decay, attack);
      expect(measured / expected).toBeCloseTo(1, 2);
    });
    // Nothing between the partials.
    const fundamental = amplitudeAt(data, 440, from, WINDOW);
    for (const f of [2200, 3080])
      expect(amplitudeAt(data, f, from, WINDOW)).toBeLessThan(fundamental * 1e-3);
  });
});

test('accent "ring" lifts an accented Octave chord to 12 and 24 semitones, each note at 0.7071', async () => {
  // Reed has only odd partials, so the notes of an octave share none.
  const reed = MATERIALS[6]!;
  const attack = reed.attack!;
  const tone = { material: 6, fundamental: 200, intervals: [0] };
  const single = await renderClick('ring', true, tone);
  const chord = await renderClick('ring', true, { ...tone, intervals: [0, 12] });
  const from = Math.round((START + attack) * RATE);
  const at = (data: Float32Array, f: number) => amplitudeAt(data, f, from, WINDOW);

  const fundamental = reed.partials[0]!;
  const loud = (level: number) => meanFade(fundamental.level * level, fundamental.decay, attack);
  // The single note's reference: accented with "ring", it sounds an octave up.
  expect(at(single, 400) / MASTER / loud(1)).toBeCloseTo(1, 2);
  const silent = at(single, 400) * 1e-3;
  expect(at(single, 200)).toBeLessThan(silent);
  expect(at(single, 800)).toBeLessThan(silent);
  // The chord: both notes an octave up, each at the chord's level.
  // A quieter note fades a little more slowly towards the same quiet level;
  // the comparison allows for that.
  const slower = loud(Math.SQRT1_2) / (Math.SQRT1_2 * loud(1));
  expect(at(chord, 400) / at(single, 400) / slower).toBeCloseTo(Math.SQRT1_2, 2);
  expect(at(chord, 800) / at(single, 400) / slower).toBeCloseTo(Math.SQRT1_2, 2);
  expect(at(chord, 200)).toBeLessThan(silent);
});

test('a Bell A4 through the bell recording sounds at 440 Hz, within 10 cents', async () => {
  const found = await shared.page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    const { ctx, engine } = await A.engineWithRecordings(1.6);
    engine.click(0.1, false, { material: 1, fundamental: 440, intervals: [0] }, 2.2);
    const decoded = A.zoneFor(engine, 1, 440) !== null;
    const data = await A.render(ctx);
    // After the strike, over 1.4 s of the ring; the loudest partial.
    const size = 1 << 17;
    const mag = A.spectrum(data, Math.round(0.15 * A.RATE), Math.round(1.4 * A.RATE), size);
    return { decoded, loudest: A.peakFrequency(mag, size, 50, 8000) };
  });
  expect(found.decoded).toBe(true);
  expect(Math.abs(cents(found.loudest, 440))).toBeLessThan(10);
});

test('every beat of a steady ball sounds the same, wherever in the render quantum it starts', async () => {
  // Notes 1.5 s apart on whole frames, starting 112 and 48 frames into a
  // 128-frame quantum by turns: two organ notes, then two glass notes.
  const differences = await shared.page.evaluate(async () => {
    const { audio: A } = (window as any).mods;
    const { ctx, engine } = await A.engineWithRecordings(6.2);
    const tone = (material: number) => ({ material, fundamental: 523.25, intervals: [0] });
    for (const [k, material] of [5, 5, 2, 2].entries())
      engine.click(0.125 + 1.5 * k, true, tone(material), 1);
    const data = await A.render(ctx);
    const note = (k: number) =>
      data.subarray((0.125 + 1.5 * k) * A.RATE, (0.125 + 1.5 * k + 1.2) * A.RATE);
    return [A.maxDifference(note(0), note(1)), A.maxDifference(note(2), note(3))];
  });
  // Equal but for rounding in the oscillators' phase.
  for (const d of differences) expect(d).toBeLessThan(1e-5);
});

test('a beat a hair off a sample frame sounds as on the frame, on every instrument', async () => {
  // Beat times are sums of doubles, so they land a rounding error before or
  // after whole frames. One note of each instrument per 1.5 s, on whole
  // frames 48 into a render quantum, then the same a millionth of a frame
  // later and earlier.
  const differences = await shared.page.evaluate(async (materials: number) => {
    const { audio: A } = (window as any).mods;
    const renderAll = async (shift: number) => {
      const { ctx, engine } = await A.engineWithRecordings(1.5 * materials + 1);
      for (let m = 0; m < materials; m++) {
        const frame = Math.round((1.5 * m * A.RATE) / 128) * 128 + 48 + 1024;
        engine.click(
          (frame + shift) / A.RATE,
          true,
          { material: m, fundamental: 440, intervals: [0] },
          1,
        );
      }
      return A.render(ctx);
    };
    const exact = await renderAll(0);
    return [await renderAll(1e-6), await renderAll(-1e-6)].map((other) =>
      A.maxDifference(exact, other),
    );
  }, MATERIALS.length);
  // Not a spike of the strike noise or a recording's first sample at full
  // gain: nothing but the oscillators' rounding.
  for (const d of differences) expect(d).toBeLessThan(1e-3);
});

describe('an accented beat against a plain one', () => {
  // Each note renders on an engine of its own with the same seeded noise, so
  // the only difference between two renders is the beat's accent. Chromium
  // does not render bit for bit the same twice (two renders of one note
  // differ in the last bit of a float), so equal means equal to within
  // rounding, far below the difference an accent makes.
  const CASES = [
    { name: 'Organ (synthesised), Major chord', material: 5, intervals: [0, 4, 7] },
    { name: 'Glass', material: 2, intervals: [0] },
    { name: 'Bell (recording), Octave chord', material: 1, intervals: [0, 12] },
    { name: 'Deep Bell (recording with the low-note strike)', material: 4, intervals: [0] },
  ];
  type Outcome = { decoded: boolean; peak: number; off: number; soft: number; ring: number };
  let outcomes: Outcome[];
  beforeAll(async () => {
    outcomes = await shared.page.evaluate(async (cases) => {
      const { audio: A } = (window as any).mods;
      const renderBeat = async (accent: string, accented: boolean, c: (typeof cases)[number]) => {
        const { ctx, engine } = await A.engineWithRecordings(2.5);
        engine.setAccent(accent);
        engine.click(
          0.1,
          accented,
          { material: c.material, fundamental: 440, intervals: c.intervals },
          2.2,
        );
        const decoded = A.zoneFor(engine, c.material, 440) !== null;
        return { data: await A.render(ctx), decoded };
      };
      const outcomes = [];
      for (const c of cases) {
        const plain = await renderBeat('soft', false, c);
        const difference = async (accent: string) =>
          A.maxDifference((await renderBeat(accent, true, c)).data, plain.data);
        outcomes.push({
          decoded: plain.decoded,
          peak: A.peakOf(plain.data),
          off: await difference('off'),
          soft: await difference('soft'),
          ring: await difference('ring'),
        });
      }
      return outcomes;
    }, CASES);
  });

  test.each(CASES.map((c, i) => [c.name, i] as const))('%s', (_name, i) => {
    const o = outcomes[i]!;
    expect(o.decoded).toBe(CASES[i]!.material === 1 || CASES[i]!.material === 4);
    expect(o.peak).toBeGreaterThan(0.01);
    // "off": the accented beat is the plain one; "soft" and "ring" are not.
    expect(o.off).toBeLessThan(1e-6);
    expect(o.soft).toBeGreaterThan(0.01);
    expect(o.ring).toBeGreaterThan(0.01);
  });
});
