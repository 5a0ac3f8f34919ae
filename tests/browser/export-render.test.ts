// A click track rendered in pieces is the same sound as one render of the
// whole: the notes that ring across a seam, the count-in, a trainer's steps
// and silent bars all land where a single render puts them.
import { expect, test } from 'vitest';
import { beatTimes } from '../support/beat-times';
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
    scenes: '/tests/browser/scene-page.ts',
    storage: '/web/storage/index.ts',
  });
  return page.evaluate(async (runs) => {
    const { audio: A, scenes: T, storage: St } = (window as any).mods;
    await A.loadCore();
    St.saveTrainer({ on: true, from: 100, to: 130, step: 10, bars: 2, mode: 'step' });
    St.saveSilence({ on: true, play: 3, rest: 1 });
    const balls = [
      { x: 0.3, length: 0.5, material: 8, bpm: 100, playing: true },
      { x: 0.5, length: 0.35, material: 1, bpm: 150, voicing: 3, playing: true },
      { x: 0.7, length: 0.6, material: 0, bpm: 66.5, offset: 0.5, playing: true },
    ];
    const zones = await T.preparedZones([8, 1, 0]);
    const out = [];
    for (const run of runs) {
      const left = T.leftOf(
        await T.renderTrack({
          balls,
          zones,
          countInBars: run.countInBars,
          practice: run.practice,
          length: { unit: 'bars', bars: 8 },
          pieceSeconds: run.pieceSeconds,
        }),
      );
      out.push({ left: await A.pack(left), frames: left.length });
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
  // Measured 1.4e-6 at worst (117 dB below full scale), away from the
  // seams, not at them; and two renders of the whole, one after the other
  // in the same page, differ from each other by the same 1.4e-6 at the
  // same sample: it is the browser's own float rounding, not the pieces.
  // 1e-5 is 100 dB below full scale and a third of a 16-bit file's last
  // bit, which no listener hears and no 16-bit file can even hold.
  expect(worst).toBeLessThan(1e-5);
  // Whereas a sound out of place by a single sample stands far above it:
  // the whole one sample later differs by 0.3 here (a tenth is asked).
  let shifted = 0;
  for (let i = 0; i + 1 < a.length; i++) shifted = Math.max(shifted, Math.abs(a[i + 1]! - b[i]!));
  expect(shifted).toBeGreaterThan(0.03);
});

// The same scene played live by the stage's owners on one offline context
// of the engine's own (its scheduler ticking every 25 ms as its timer
// would), against the export's render.
test('the export sounds as the engine’s own render of the same scene', async () => {
  const page = await shared.site.page();
  await importModules(page, { scenes: '/tests/browser/scene-page.ts' });
  const result = await page.evaluate(async () => {
    const { audio: A, scenes: T } = (window as any).mods;
    await A.loadCore();
    const balls = [
      { x: 0.3, length: 0.5, material: 8, bpm: 100, playing: true },
      { x: 0.5, length: 0.35, material: 3, bpm: 150, voicing: 4, playing: true },
      { x: 0.7, length: 0.6, material: 0, bpm: 66.5, offset: 0.5, playing: true },
    ];
    const zones = await T.preparedZones([8, 3, 0]);
    const track: Float32Array = await T.renderTrack({
      balls,
      zones,
      accent: 'ring',
      length: { unit: 'minutes', minutes: 0.1 },
      pieceSeconds: 2.5,
    });
    const frames = track.length / 2;

    const { ctx, engine, scene, playback } = T.offlineStage(frames / 48000, {
      channels: 2,
      random: A.seeded(0x5eed),
    });
    engine.zones.adopt(zones);
    engine.setAccent('ring');
    playback.startAll(scene.replace(balls));
    const rendered = await new Promise<AudioBuffer>((resolve) => {
      for (let k = 1; k * 0.025 < frames / 48000; k++) {
        ctx.suspend(k * 0.025).then(() => {
          engine.tick();
          void ctx.resume();
        });
      }
      void ctx.startRendering().then(resolve);
    });
    let worst = 0;
    let loud = 0;
    for (let at = 0; at < frames; at++) {
      for (let c = 0; c < 2; c++) {
        const own = rendered.getChannelData(c)[at]!;
        worst = Math.max(worst, Math.abs(track[2 * at + c]! - own));
        loud = Math.max(loud, Math.abs(own));
      }
    }
    return { worst, loud, frames };
  });
  // Six seconds from the first beat, at 0.06 s.
  expect(result.frames).toBe((0.06 + 6) * 48000);
  expect(result.loud).toBeGreaterThan(0.1);
  // The tolerance of the test above, for the same reason (measured 1.2e-7
  // here: one step of a float's last bit).
  expect(result.worst).toBeLessThan(1e-5);
});

// A host that writes nothing, but keeps what it is asked.
test('a cancel part-way tells the host to drop the file, and a name it cannot encode is dropped too', async () => {
  const page = await shared.site.page();
  await importModules(page, {
    run: '/web/export/export-run.ts',
    scenes: '/tests/browser/scene-page.ts',
  });
  const result = await page.evaluate(async () => {
    const { audio: A, run: X, scenes: T } = (window as any).mods;
    await A.loadCore();
    const exportAs = async (ext: string, cancelAfter: number) => {
      const asked: string[] = [];
      let frames = 0;
      const abort = new AbortController();
      const host = {
        choose: async () => (asked.push('choose'), { id: 1, outcome: 'ready', path: 'x', ext }),
        write: async (_id: number, samples: Float32Array) => {
          asked.push('write');
          frames += samples.length / 2;
          if (asked.length > cancelAfter) abort.abort();
          return { id: 1, outcome: 'written', frames };
        },
        finish: async () => (asked.push('finish'), { id: 1, outcome: 'saved', path: 'x', frames }),
        cancel: async () => (asked.push('cancel'), { id: 1, outcome: 'cancelled' }),
      };
      const progress: number[] = [];
      const outcome = await X.runExport(
        host,
        {
          balls: [{ x: 0.5, length: 0.5, material: 0, bpm: 120, playing: true }],
          layout: T.stageLayout(),
          settings: T.sceneSettings(),
          accent: 'soft',
          measure: 4,
          countInBars: 0,
          practice: false,
          length: { unit: 'bars', bars: 4 },
          bits: 16,
          title: 't',
          suggestedName: 'a.wav',
          zones: await T.preparedZones([], A.withoutSamples()),
          sampleBase: A.withoutSamples(),
          pieceSeconds: 1,
        },
        (done: number) => progress.push(done),
        abort.signal,
      );
      return { asked, outcome, progress };
    };
    return {
      whole: await exportAs('wav', 100),
      cancelled: await exportAs('flac', 2),
      unknown: await exportAs('mp3', 100),
    };
  });
  // Four bars at 120: 8.06 s, in pieces of a second.
  expect(result.whole.asked).toEqual(['choose', ...Array(9).fill('write'), 'finish']);
  expect(result.whole.outcome).toEqual({ outcome: 'saved', path: 'x', seconds: 8.06 });
  expect(result.whole.progress.at(-1)).toBe(1);
  expect(result.whole.progress).toEqual([...result.whole.progress].sort((a, b) => a - b));
  expect(result.cancelled.asked).toEqual(['choose', 'write', 'write', 'cancel']);
  expect(result.cancelled.outcome).toEqual({ outcome: 'cancelled' });
  expect(result.unknown.asked).toEqual(['choose', 'cancel']);
  expect(result.unknown.outcome).toEqual({ outcome: 'failed', reason: 'unknownFormat' });
});

// Wood balls (their synthesised row, short and dry) so that each beat is
// found by its first sample; the onsets of the left channel in seconds.
async function renderWood(
  request: Record<string, unknown>,
  stored: Record<string, unknown>,
): Promise<{ onsets: number[]; frames: number; draws: boolean[] }> {
  const page = await shared.site.page();
  await importModules(page, {
    scenes: '/tests/browser/scene-page.ts',
    storage: '/web/storage/index.ts',
  });
  return page.evaluate(
    async ({ request, stored }) => {
      const { audio: A, scenes: T, storage: St } = (window as any).mods;
      await A.loadCore();
      St.saveTrainer({ on: false, from: 100, to: 130, step: 10, bars: 2, mode: 'step' });
      St.saveSilence({ on: false, play: 3, rest: 1 });
      St.saveMute({ on: false, chance: 0, to: 0, minutes: 0, unit: 'bar', each: false });
      if (stored.mute) St.saveMute(stored.mute);
      const left = T.leftOf(
        await T.renderTrack({
          zones: await T.preparedZones([], A.withoutSamples()),
          ...request,
        }),
      );
      // The first draws of the request's seed, each a bar silent below 50 %.
      const next = A.seeded((request.seed as number | undefined) ?? 0);
      const draws = Array.from({ length: 16 }, () => next() * 100 < 50);
      return {
        onsets: A.onsets(left, 1e-5, 0.05).map((i: number) => i / 48000),
        frames: left.length,
        draws,
      };
    },
    { request, stored },
  );
}

const WOOD_120 = { x: 0.5, length: 0.4, material: 0, bpm: 120, playing: true };

test('random silence in a file: the bars its seed draws are silent, whole; the same seed, the same file', async () => {
  const mute = { on: true, chance: 50, to: 50, minutes: 0, unit: 'bar', each: false };
  const render = (seed: number) =>
    renderWood(
      { balls: [WOOD_120], practice: true, seed, length: { unit: 'bars', bars: 16 } },
      { mute },
    );
  const [first, again, other] = [await render(7), await render(7), await render(8)];
  // 16 bars of four at 120 BPM from 0.06 s, each beat heard unless its bar
  // drew silent: exactly the bars of the seed's draws, in order, one draw a bar.
  const heard = (draws: boolean[]) =>
    draws.flatMap((silent, bar) =>
      silent ? [] : [0, 1, 2, 3].map((k) => 0.06 + (bar * 4 + k) * 0.5),
    );
  for (const run of [first, other]) {
    expect(run.frames).toBe(Math.round((0.06 + 32) * 48000));
    expect(run.draws.filter((d) => d).length).toBeGreaterThan(2);
    expect(run.draws.filter((d) => !d).length).toBeGreaterThan(2);
    const expected = heard(run.draws);
    expect(run.onsets).toHaveLength(expected.length);
    // To the sample.
    run.onsets.forEach((t, k) => expect(Math.abs(t - expected[k]!)).toBeLessThan(1.5 / 48000));
  }
  expect(again).toEqual(first);
  expect(other.draws).not.toEqual(first.draws);
});

test('a routine in a file: its schemes in order, each for its bars, the count-in before each, to its end', async () => {
  const schemes = [
    { name: 'Quick', presets: [], balls: [{ ...WOOD_120, seq: 1 }], savedAt: 1 },
    { name: 'Slow', presets: [], balls: [{ ...WOOD_120, bpm: 90, seq: 1 }], savedAt: 2 },
  ];
  const routine = {
    name: 'Warm-up',
    // Once through, however it is stored.
    loop: true,
    items: [
      { scheme: 'Quick', bars: 2 },
      { scheme: 'Gone', bars: 5 },
      { scheme: 'Slow', bars: 1 },
    ],
  };
  const run = await renderWood(
    {
      balls: schemes[0]!.balls,
      routine: { routine, schemes },
      countInBars: 1,
      length: { unit: 'whole' },
      pieceSeconds: 3,
    },
    {},
  );
  // A bar counted at 120, two bars of Quick; a bar counted at 90 laid on
  // the first beat after Quick's last bar, one bar of Slow; the item whose
  // scheme is gone passed over. The file ends on the beat after Slow's last.
  const { times, end: t } = beatTimes(0.06, [
    [4, 120],
    [8, 120],
    [4, 90],
    [4, 90],
  ]);
  expect(Math.abs(run.frames / 48000 - t)).toBeLessThan(1 / 48000);
  expect(run.onsets).toHaveLength(times.length);
  // Each where the routine puts it, to the sample.
  run.onsets.forEach((at, k) =>
    expect(Math.abs(at - times[k]!), `beat ${k}`).toBeLessThan(1.5 / 48000),
  );
});

// WebKit keeps an offline render alive for good, its rendered sound with
// it, when a source in it still plays as the render ends: memory would grow
// with the file's length. Every source of every piece must have ended.
test('every voice of a piece, ringing on past it, has ended before that piece’s render does', async () => {
  const page = await shared.site.page();
  await importModules(page, { scenes: '/tests/browser/scene-page.ts' });
  const result = await page.evaluate(async () => {
    const { audio: A, scenes: T } = (window as any).mods;
    await A.loadCore();
    let started = 0;
    let ended = 0;
    const proto = BaseAudioContext.prototype as any;
    for (const make of ['createBufferSource', 'createOscillator', 'createConstantSource']) {
      const original = proto[make];
      proto[make] = function (this: BaseAudioContext) {
        const node = original.call(this);
        const start = node.start.bind(node);
        node.start = (...args: number[]) => {
          started++;
          node.addEventListener('ended', () => ended++);
          start(...args);
        };
        return node;
      };
    }
    // A Marimba at 60 rings on for seconds into every piece of one second.
    const balls = [{ x: 0.5, length: 0.5, material: 8, bpm: 60, voicing: 3, playing: true }];
    const track = await T.renderTrack({
      balls,
      zones: await T.preparedZones([8]),
      length: { unit: 'bars', bars: 2 },
      pieceSeconds: 1,
    });
    // The ended events come after the render's promise.
    await new Promise((resolve) => setTimeout(resolve, 200));
    return { started, ended, frames: track.length / 2 };
  });
  expect(result.frames).toBe(Math.round((0.06 + 8) * 48000));
  expect(result.started).toBeGreaterThan(20);
  expect(result.ended).toBe(result.started);
});

// The sheet's save dialog given a name ending in .mid: the MIDI file of the
// same balls and length is handed over whole, no piece rendered; a routine
// is rendered to sound only, and its .mid is dropped with a reason.
test('a .mid chosen in the sheet’s dialog gets the MIDI file of the same scene, whole; a routine’s is refused', async () => {
  const page = await shared.site.page();
  await importModules(page, {
    run: '/web/export/export-run.ts',
    midi: '/web/export/midi-export.ts',
    scenes: '/tests/browser/scene-page.ts',
  });
  const result = await page.evaluate(async () => {
    const { audio: A, run: X, midi: M, scenes: T } = (window as any).mods;
    await A.loadCore();
    const balls = [
      { x: 0.3, length: 0.5, material: 8, note: 12, bpm: 80, playing: true },
      { x: 0.7, length: 0.3, material: 9, note: 14, bpm: 120, playing: true },
    ];
    const exportAs = async (routine: unknown) => {
      const asked: unknown[] = [];
      const host = {
        choose: async () => (
          asked.push('choose'),
          { id: 3, outcome: 'ready', path: 'x', ext: 'MID' }
        ),
        write: async () => (asked.push('write'), { id: 3, outcome: 'written', frames: 0 }),
        finish: async () => (
          asked.push('finish'),
          { id: 3, outcome: 'saved', path: 'x', frames: 0 }
        ),
        cancel: async () => (asked.push('cancel'), { id: 3, outcome: 'cancelled' }),
        midi: async (id: number, bytes: Uint8Array, seconds: number) => {
          asked.push({ id, bytes: Array.from(bytes), seconds });
          return { id, outcome: 'saved', path: 'x.mid', frames: seconds * 48000 };
        },
      };
      const outcome = await X.runExport(
        host,
        {
          balls,
          ...(routine ? { routine } : {}),
          layout: T.stageLayout(),
          settings: T.sceneSettings(),
          accent: 'soft',
          measure: 4,
          countInBars: 1,
          practice: false,
          length: routine ? { unit: 'whole' } : { unit: 'bars', bars: 3 },
          bits: 16,
          title: 't',
          suggestedName: 'a.wav',
          zones: await T.preparedZones([], A.withoutSamples()),
          sampleBase: A.withoutSamples(),
        },
        () => {},
        new AbortController().signal,
      );
      return { asked, outcome };
    };
    const expected = M.midiExport({
      scene: balls,
      bars: 3,
      countInBars: 1,
      practice: false,
      layout: T.stageLayout(),
      measure: 4,
      accent: 'soft',
    });
    return {
      scene: await exportAs(null),
      routine: await exportAs({ routine: { name: 'r', loop: false, items: [] }, schemes: [] }),
      expected: Array.from(expected as Uint8Array),
    };
  });
  // A bar counted in and three bars of the lead at 80 BPM: sixteen beats, 12 s.
  expect(result.scene.asked).toEqual([
    'choose',
    { id: 3, bytes: result.expected, seconds: 16 * 0.75 },
  ]);
  expect(result.scene.outcome).toEqual({ outcome: 'saved', path: 'x.mid', seconds: 12 });
  expect(result.routine.asked).toEqual(['choose', 'cancel']);
  expect(result.routine.outcome).toEqual({ outcome: 'failed', reason: 'routineMidi' });
});
