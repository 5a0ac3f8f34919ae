// A click track rendered in pieces is the same sound as one render of the
// whole: the notes that ring across a seam, the count-in, a trainer's steps
// and silent bars all land where a single render puts them.
import { expect, test } from 'vitest';
import { importModules } from '../support/inpage';
import { unpack, useAudioSite } from './audio-support';

const shared = useAudioSite();

interface Render {
  pieceSeconds: number;
  countInBars: number;
  practice: boolean;
}

// A scene of a sampled Marimba (its recordings loaded), a Bell chord and a
// Wood ball at 3 against 2, eight bars of the lead, rendered through the
// export's own beat source and renderer; the left channel comes back.
async function renderExport(runs: Render[]): Promise<{ left: string; frames: number }[]> {
  const page = await shared.site.page();
  await importModules(page, {
    source: '/web/export/beat-source.ts',
    render: '/web/export/render.ts',
    layout: '/web/stage/layout.ts',
    storage: '/web/storage/index.ts',
    bank: '/web/audio/recordings/zone-bank.ts',
  });
  return page.evaluate(async (runs) => {
    const {
      audio: A,
      source: S,
      render: R,
      layout: L,
      storage: St,
      bank: Z,
    } = (window as any).mods;
    await A.loadCore();
    St.saveTrainer({ on: true, from: 100, to: 130, step: 10, bars: 2, mode: 'step' });
    St.saveSilence({ on: true, play: 3, rest: 1 });
    const layout = L.makeLayout(1280, 720, 36);
    const balls = [
      { x: 0.3, length: 0.5, material: 8, bpm: 100, playing: true },
      { x: 0.5, length: 0.35, material: 1, bpm: 150, voicing: 3, playing: true },
      { x: 0.7, length: 0.6, material: 0, bpm: 66.5, offset: 0.5, playing: true },
    ];
    const zones = new Z.ZoneBank(new OfflineAudioContext(2, 1, 48000), A.withSamples());
    for (const m of [8, 1, 0]) await zones.prepare(m);
    const settings = {
      material: 0,
      voicing: 0,
      showTempo: false,
      haptics: false,
      musical: false,
      measure: 4,
      presets: [],
    };
    const out = [];
    for (const run of runs) {
      const source = new S.BeatSource({
        balls,
        layout,
        settings,
        accent: 'soft',
        measure: 4,
        countInBars: run.countInBars,
        practice: run.practice,
      });
      const lefts: Float32Array[] = [];
      let frames = 0;
      for await (const piece of R.renderPieces({
        source,
        length: { unit: 'bars', bars: 8 },
        measure: 4,
        zones,
        sampleBase: A.withoutSamples(),
        pieceSeconds: run.pieceSeconds,
      })) {
        const left = new Float32Array(piece.samples.length / 2);
        for (let i = 0; i < left.length; i++) left[i] = piece.samples[2 * i];
        lefts.push(left);
        frames += left.length;
      }
      source.dispose();
      const all = new Float32Array(frames);
      let at = 0;
      for (const l of lefts) {
        all.set(l, at);
        at += l.length;
      }
      out.push({ left: await A.pack(all), frames });
    }
    return out;
  }, runs);
}

test('pieces of 0.7 s give the samples of one render, across every seam, with a count-in and practice', async () => {
  const [whole, pieces] = await renderExport([
    { pieceSeconds: 600, countInBars: 1, practice: true },
    { pieceSeconds: 0.7, countInBars: 1, practice: true },
  ]);
  const a = unpack(whole!.left);
  const b = unpack(pieces!.left);
  // One bar of count-in at 100 BPM, then eight bars of the lead trained
  // 100, 100, 110, 110, 120, 120, 130, 130 BPM.
  const expected = 0.06 + (4 * 60) / 100 + 8 * (60 / 100 + 60 / 110 + 60 / 120 + 60 / 130);
  expect(whole!.frames).toBe(pieces!.frames);
  expect(Math.abs(whole!.frames / 48000 - expected)).toBeLessThan(1 / 48000 + 1e-9);
  let worst = 0;
  let loud = 0;
  for (let i = 0; i < a.length; i++) {
    worst = Math.max(worst, Math.abs(a[i]! - b[i]!));
    loud = Math.max(loud, Math.abs(a[i]!));
  }
  expect(loud).toBeGreaterThan(0.1);
  // The pieces' voices run their envelopes from another origin, so the
  // rounding of their times differs by a hair: measured 1.1e-6 at worst.
  // 1e-5 is 100 dB below full scale and a third of a 16-bit file's last
  // bit: no listener can hear it, and a note out of place is thousands of
  // times louder.
  expect(worst).toBeLessThan(1e-5);
});
