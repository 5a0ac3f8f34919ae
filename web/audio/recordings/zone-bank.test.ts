// Decoding the zones of a material ahead, and which zone a note takes while
// some are on their way or failed. The fetch and the decoder are stand-ins
// that the test releases by hand.
import { afterEach, describe, expect, test, vi } from 'vitest';
import { DECODE_WAIT } from '../voice-routing';
import { ZoneBank, within, type ZonePick } from './zone-bank';

const MAP = [
  null,
  [
    { url: './low.wav', root: 100 },
    { url: './mid.wav', root: 200 },
    { url: './high.wav', root: 400 },
  ],
];

// A fetch whose responses wait until `release` (all, or one file); a file
// named in `broken` decodes to an error.
function stage(broken: string[] = []) {
  const fetched: string[] = [];
  const waiting = new Map<string, () => void>();
  vi.stubGlobal('fetch', async (url: string) => {
    const file = url.split('/').pop()!;
    fetched.push(file);
    await new Promise<void>((resolve) => waiting.set(file, resolve));
    return { arrayBuffer: async () => new TextEncoder().encode(file).buffer };
  });
  const ctx = {
    decodeAudioData: async (bytes: ArrayBuffer) => {
      const file = new TextDecoder().decode(bytes);
      if (broken.includes(file)) throw new Error('not audio');
      return { file, duration: 1 } as unknown as AudioBuffer;
    },
  } as unknown as BaseAudioContext;
  const bank = new ZoneBank(ctx, 'http://page/', MAP);
  const release = async (file?: string) => {
    for (const [name, go] of waiting) if (!file || name === file) go();
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  return { bank, fetched, release };
}

const fileOf = (pick: ZonePick) =>
  pick.kind === 'sample' ? (pick.zone.buffer as unknown as { file: string }).file : pick.kind;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('zone bank', () => {
  test('preparing a material fetches each of its zones once; each plays the notes nearest its root', async () => {
    const { bank, fetched, release } = stage();
    const prepared = Promise.all([bank.prepare(1), bank.prepare(1)]);
    await release();
    await prepared;
    expect(fetched.sort()).toEqual(['high.wav', 'low.wav', 'mid.wav']);
    expect([70, 140, 150, 300, 1000].map((hz) => fileOf(bank.pick(1, hz)))).toEqual([
      'low.wav',
      'low.wav',
      'mid.wav',
      'high.wav',
      'high.wav',
    ]);
    expect(bank.pick(1, 400)).toMatchObject({ kind: 'sample', zone: { root: 400 } });
    expect(bank.decoded(1)).toBe(true);
  });

  test('a note whose zone is on its way waits for that zone, not the others', async () => {
    const { bank, fetched, release } = stage();
    // Struck before anyone asked for the material: the synthesised row,
    // and nothing fetched.
    expect(bank.pick(1, 390).kind).toBe('none');
    expect(fetched).toEqual([]);
    void bank.prepare(1);
    expect(fetched.sort()).toEqual(['high.wav', 'low.wav', 'mid.wav']);
    const first = bank.pick(1, 390);
    expect(first.kind).toBe('decoding');
    await release('high.wav');
    if (first.kind === 'decoding') await first.tried;
    expect(fileOf(bank.pick(1, 390))).toBe('high.wav');
    expect(bank.pick(1, 100).kind).toBe('decoding');
    expect(bank.zonesOf(1).map((z) => z !== null)).toEqual([false, false, true]);
  });

  test('a failed zone hands its notes to the nearest zone that decoded; none left means the synthesised row', async () => {
    const { bank, release } = stage(['mid.wav']);
    const prepared = bank.prepare(1);
    await release();
    await prepared;
    expect(fileOf(bank.pick(1, 190))).toBe('low.wav');
    expect(fileOf(bank.pick(1, 290))).toBe('high.wav');

    const dead = stage(['low.wav', 'mid.wav', 'high.wav']);
    const tried = dead.bank.prepare(1);
    await dead.release();
    await tried;
    expect(dead.bank.pick(1, 200).kind).toBe('none');
    expect(dead.bank.decoded(1)).toBe(false);
  });

  test('a material without recordings has nothing to fetch or wait for', async () => {
    const { bank, fetched } = stage();
    await bank.prepare(0);
    expect(bank.pick(0, 440).kind).toBe('none');
    expect(fetched).toEqual([]);
  });

  test('all tried: at once with nothing asked for, else once the last zone asked for is decoded or failed', async () => {
    const { bank, release } = stage(['mid.wav']);
    let tried = false;
    await bank.allTried();
    void bank.prepare(1);
    void bank.allTried().then(() => (tried = true));
    await release('low.wav');
    await release('mid.wav');
    expect(tried).toBe(false);
    await release('high.wav');
    expect(tried).toBe(true);
  });

  test('a closed bank drops its recordings and keeps what arrives later', async () => {
    const { bank, release } = stage();
    const prepared = bank.prepare(1);
    await release('low.wav');
    bank.close();
    await release();
    await prepared;
    expect(bank.zonesOf(1)).toEqual([null, null, null]);
  });
});

test('a wait ends when the decoding is tried or when its bound passes, whichever is first', async () => {
  vi.useFakeTimers();
  try {
    let settled = false;
    void within(new Promise<void>(() => {}), DECODE_WAIT * 1000).then(() => (settled = true));
    await vi.advanceTimersByTimeAsync(DECODE_WAIT * 1000 - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toBe(true);

    let early = false;
    void within(Promise.resolve(), 10_000).then(() => (early = true));
    await vi.advanceTimersByTimeAsync(0);
    expect(early).toBe(true);
    // A failed decoding ends the wait as well; the note then takes its fallback.
    await expect(within(Promise.reject(new Error('x')), 10_000)).resolves.toBeUndefined();
  } finally {
    vi.useRealTimers();
  }
});
