// `zendula --export` from a terminal under Xvfb: no window shown, no sound
// server asked, the user's stored schemes and practice read, the file
// decoded by tools the program does not write (sox, opusdec) with every
// beat where the schedule puts it and the tone at its pitch; each wrong
// argument or a stop part-way is one line on standard error, its own exit
// status and no file; and an export while Zendula is open.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { execFile, spawn } from 'node:child_process';
import { readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { beatTimes } from '../support/beat-times';
import { freshFolder, runZendula } from '../support/command';
import { DesktopSession, EXECUTABLE, TITLE, waitFor } from '../support/desktop';
import { coarseOnsets, levelOnsets, matchOnsets, strongestFrequency } from '../support/onsets';
import { waitForStage } from '../support/stage-shots';
import { toneFrequency } from '../../web/stage/scales';

const run = promisify(execFile);
const RATE = 48000;
const SCHEMES_KEY = 'metronome.configs.v1';
const TRAINER_KEY = 'metronome.trainer.v1';
const WOOD = 0;
const MARIMBA = 8;
const A4 = 14;
// A Wood ball at 120 BPM: a short click every 24000 samples from the first
// at 0.06 s, each well clear of the last, so that each is found by its rise.
const WOOD_SCHEME = {
  name: 'Take «one»',
  presets: [],
  balls: [{ x: 0.5, length: 0.4, material: WOOD, bpm: 120, seq: 1 }],
  savedAt: 2,
};
// A Marimba rings into its next beat; one bar of it carries its pitch.
const MARIMBA_SCHEME = {
  name: 'Marimba A4',
  presets: [],
  balls: [{ x: 0.5, length: 0.4, material: MARIMBA, note: A4, bpm: 60, seq: 1 }],
  savedAt: 1,
};
// The Wood ball at 90 BPM, for a routine whose second scheme is heard as
// another tempo.
const SLOW_SCHEME = {
  name: 'Wood 90',
  presets: [],
  balls: [{ x: 0.5, length: 0.4, material: WOOD, bpm: 90, seq: 1 }],
  savedAt: 3,
};
const ROUTINE = {
  name: 'Two takes',
  loop: false,
  items: [
    { scheme: WOOD_SCHEME.name, bars: 2 },
    { scheme: SLOW_SCHEME.name, bars: 1 },
  ],
};
const ROUTINES_KEY = 'metronome.routines.v1';
const MUTE_KEY = 'metronome.mute.v1';
const FIRST = 0.06;
const BEAT = 0.5;

let session: DesktopSession;
beforeAll(async () => {
  session = await DesktopSession.start();
  await session.seedLocalStorage({
    [SCHEMES_KEY]: JSON.stringify([WOOD_SCHEME, MARIMBA_SCHEME, SLOW_SCHEME]),
    [ROUTINES_KEY]: JSON.stringify([ROUTINE]),
    // On in the Practice tab: an export plays it only with --practice.
    [TRAINER_KEY]: JSON.stringify({
      on: true,
      from: 120,
      to: 150,
      step: 15,
      bars: 2,
      mode: 'step',
    }),
  });
});
afterAll(async () => {
  await session?.stop();
});

const zendula = (args: string[]) => runZendula(session, args);
const folder = (name: string) => freshFolder(session, name);

// The first channel as floats, decoded by sox, or by opusdec for Opus.
async function decode(file: string): Promise<Float32Array> {
  let bytes: Buffer;
  if (file.endsWith('.opus')) {
    const raw = file + '.raw';
    await run('opusdec', ['--quiet', '--rate', '48000', '--float', file, raw]);
    bytes = readFileSync(raw);
    rmSync(raw);
  } else {
    const out = await run('sox', [file, '-t', 'f32', '-'], {
      encoding: 'buffer',
      maxBuffer: 64 << 20,
    });
    bytes = out.stdout as Buffer;
  }
  const both = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
  return both.filter((_, i) => i % 2 === 0);
}

function peakOf(samples: Float32Array): number {
  let peak = 0;
  for (const x of samples) peak = Math.max(peak, Math.abs(x));
  return peak;
}

const cents = (hz: number, reference: number): number => 1200 * Math.log2(hz / reference);

// WAVE and FLAC keep every sample: their beats are checked to the sample.
// A lossy codec smears an attack by a millisecond or two; a player notices
// a click off its beat from about 10 ms, so 3 ms is far inside that.
const FORMATS = [
  { name: 'click.wav', bits: '16', exact: true },
  { name: 'click24.wav', bits: '24', exact: true },
  { name: 'click.flac', bits: '16', exact: true },
  { name: 'click.ogg', bits: '16', exact: false },
  { name: 'click.opus', bits: '16', exact: false },
];

describe('exported from the command line', () => {
  test.each(FORMATS)(
    '$name: 8 bars of a scheme, its path and length printed, every beat in its place; a Marimba at its pitch',
    async ({ name, bits, exact }) => {
      const dir = folder('cli-' + name);
      const file = join(dir, name);
      const args = ['--export', file, '--scheme', WOOD_SCHEME.name, '--bars', '8'];
      const ran = await zendula([...args, '--bits', bits]);
      expect(ran.stderr).toBe('');
      expect(ran.code).toBe(0);
      // Eight bars of four: the file ends on the 33rd beat.
      const end = FIRST + 32 * BEAT;
      expect(ran.stdout).toBe(`${file}\t${end.toFixed(3)} s\n`);
      expect(readdirSync(dir)).toEqual([name]);
      if (name.endsWith('.wav')) {
        expect((await run('soxi', ['-b', file])).stdout.trim()).toBe(bits);
      }
      const left = await decode(file);
      if (exact) expect(left.length).toBe(Math.round(end * RATE));
      else expect(Math.abs(left.length / RATE - end)).toBeLessThan(0.001);
      // The limiter keeps a margin under full scale; a lossy codec's
      // overshoot stays under it too.
      const peak = peakOf(left);
      expect(peak).toBeGreaterThan(0.05);
      expect(peak).toBeLessThan(0.97);
      const found = levelOnsets(left, coarseOnsets(left, 0.02, 0.3 * RATE));
      expect(found.length).toBe(32);
      const expected = found.map((_, k) => Math.round((FIRST + k * BEAT) * RATE));
      if (exact) {
        // Each beat's opening matched to the others to the sample: a beat
        // off by one sample is a fault of the render or of its pieces.
        const matched = matchOnsets(left, found);
        matched.forEach((at, k) =>
          expect(at - matched[0]!, `beat ${k}`).toBe(expected[k]! - expected[0]!),
        );
        // And where the schedule puts the first, within the rise of the
        // strike found at 5 % of its peak (1 ms).
        expect(Math.abs(matched[0]! - expected[0]!)).toBeLessThan(RATE / 1000);
      } else {
        found.forEach((at, k) =>
          expect(Math.abs(at - expected[k]!) / RATE, `beat ${k}`).toBeLessThan(0.003),
        );
      }

      // One bar of the Marimba, its tone between the second and third
      // strikes (from 50 ms after one, 0.3 s long): A4 within 10 cents,
      // about a tenth of the smallest step a player hears.
      const tone = join(dir, 'marimba.' + name.split('.')[1]);
      const marimba = await zendula([
        '--export',
        tone,
        '--scheme',
        MARIMBA_SCHEME.name,
        '--bars',
        '1',
        '--bits',
        bits,
      ]);
      expect(marimba.stderr).toBe('');
      expect(marimba.code).toBe(0);
      const sound = await decode(tone);
      expect(peakOf(sound)).toBeLessThan(0.97);
      const from = Math.round((FIRST + 1 + 0.05) * RATE);
      const hz = strongestFrequency(sound, RATE, from, 0.3 * RATE, 300, 600);
      expect(Math.abs(cents(hz, toneFrequency(A4))), `${hz} Hz`).toBeLessThan(10);
    },
  );

  test('with a bar of count-in and the stored trainer: four counts, then 120, 135 and 150 BPM two bars each', async () => {
    const dir = folder('cli-practice');
    const file = join(dir, 'practice.flac');
    const args = ['--export', file, '--scheme', WOOD_SCHEME.name, '--count-in', '1'];
    const ran = await zendula([...args, '--practice', '--bars', '6']);
    expect(ran.stderr).toBe('');
    expect(ran.code).toBe(0);
    // The count at the trainer's first tempo, then the lead's beats by the
    // trainer's steps, each on the bar line.
    const { times, end: t } = beatTimes(FIRST, [
      [4, 120],
      [8, 120],
      [8, 135],
      [8, 150],
    ]);
    expect(ran.stdout).toBe(`${file}\t${t.toFixed(3)} s\n`);
    const left = await decode(file);
    expect(left.length).toBe(Math.round(t * RATE));
    expect(peakOf(left)).toBeLessThan(0.97);
    const found = levelOnsets(left, coarseOnsets(left, 0.02, 0.25 * RATE));
    expect(found.length).toBe(times.length);
    // The count's voice is not the Marimba's, so each beat is placed by
    // its own rise, within 1 ms of the schedule: ten times closer than
    // the smallest asynchrony a player hears against a click.
    found.forEach((at, k) =>
      expect(Math.abs(at / RATE - times[k]!), `beat ${k} at ${at / RATE}`).toBeLessThan(0.001),
    );
  });

  test.each([
    { args: ['--set', 'no such set'], code: 1, says: /^zendula: no set named “no such set”\n$/ },
    { args: ['--scheme', 'Take'], code: 1, says: /^zendula: no scheme named “Take”\n$/ },
    { args: ['--routine', 'Warm-up'], code: 1, says: /^zendula: no routine named “Warm-up”/ },
    { args: ['--bars', '0'], code: 2, says: /^zendula: bad length: .*\n$/ },
    { args: ['--minutes', '90'], code: 2, says: /^zendula: bad length: .*\n$/ },
    { args: ['--count-in', 'x'], code: 2, says: /^zendula: bad count-in: .*\n$/ },
    { args: ['--bits', '8'], code: 2, says: /^zendula: bad sample size: .*\n$/ },
    { args: ['--seed', 'x'], code: 2, says: /^zendula: bad seed: .*\n$/ },
    {
      args: ['--routine', ROUTINE.name, '--bars', '4'],
      code: 2,
      says: /^zendula: --routine plays its whole length/,
    },
    { args: ['--set', 'metro60', '--scheme', 'x'], code: 2, says: /^zendula: only one of / },
    { args: ['--tempo', '90'], code: 2, says: /^zendula: unknown option for --export: --tempo/ },
  ])('$args: exit $code, one line, no file', async ({ args, code, says }) => {
    const dir = folder('bad');
    const ran = await zendula(['--export', join(dir, 'a.wav'), ...args]);
    expect(ran.code).toBe(code);
    expect(ran.stdout).toBe('');
    expect(ran.stderr).toMatch(says);
    expect(ran.stderr.trim().split('\n')).toHaveLength(1);
    expect(readdirSync(dir)).toEqual([]);
  });

  test('a format by its name’s ending only, and a folder that is not there', async () => {
    const dir = folder('bad');
    const mp3 = await zendula(['--export', join(dir, 'a.mp3')]);
    expect(mp3.code).toBe(2);
    expect(mp3.stderr).toMatch(/^zendula: unknown format of .*a\.mp3: .*\n$/);
    const nowhere = await zendula(['--export', join(dir, 'missing', 'a.wav')]);
    expect(nowhere.code).toBe(1);
    expect(nowhere.stderr).toMatch(/^zendula: cannot write .*missing\/a\.wav: .*\n$/);
    expect(readdirSync(dir)).toEqual([]);
  });

  test('stopped part-way by Ctrl+C or a logout: exit 1, one line, no file', async () => {
    const dir = folder('stopped');
    const file = join(dir, 'long.flac');
    const child = spawn(EXECUTABLE, ['--export', file, '--set', 'wave8', '--minutes', '30'], {
      env: session.env,
    });
    let stderr = '';
    child.stderr.on('data', (d) => (stderr += d));
    const exited = new Promise<number | null>((resolve) =>
      child.on('exit', (code) => resolve(code)),
    );
    // Once the first pieces are in the hidden file.
    await waitFor('the first pieces written', () =>
      readdirSync(dir).some((f) => statSync(join(dir, f)).size > 1 << 20),
    );
    child.kill('SIGTERM');
    expect(await exited).toBe(1);
    expect(stderr).toMatch(/^zendula: stopped before the file was whole\n$/);
    expect(readdirSync(dir)).toEqual([]);
  });

  test('a starter set by its id or its name in either language: the same file', async () => {
    const dir = folder('sets');
    const files = ['metro60', 'Metronome 60', 'metrónomo 60'].map(async (name, k) => {
      const file = join(dir, `${k}.wav`);
      const ran = await zendula(['--export', file, '--set', name, '--bars', '1']);
      expect(ran.stderr).toBe('');
      expect(ran.stdout).toBe(`${file}\t4.060 s\n`);
      return readFileSync(file);
    });
    const [byId, english, spanish] = await Promise.all(files);
    expect(byId!.length).toBe(44 + Math.round(4.06 * RATE) * 4);
    // The same sound: a sample may round the other way between two renders
    // (one step of 16 bits, 96 dB down), never more.
    const pcm = (b: Buffer) => new Int16Array(b.buffer, b.byteOffset + 44, (b.length - 44) / 2);
    for (const other of [english!, spanish!]) {
      expect(other.length).toBe(byId!.length);
      const a = pcm(byId!);
      const b = pcm(other);
      let worst = 0;
      for (let i = 0; i < a.length; i++) worst = Math.max(worst, Math.abs(a[i]! - b[i]!));
      expect(worst).toBeLessThanOrEqual(1);
    }
    expect(pcm(byId!).reduce((most, x) => Math.max(most, Math.abs(x)), 0)).toBeGreaterThan(1000);
  });

  test('while Zendula is open: the stored scheme exported, the window left as it was', async () => {
    const app = session.launch();
    const id = await session.waitForWindow();
    await waitForStage(session, id);
    const dir = folder('open');
    const file = join(dir, 'take.flac');
    const ran = await zendula(['--export', file, '--scheme', WOOD_SCHEME.name, '--minutes', '0.1']);
    expect(ran.stderr).toBe('');
    expect(ran.code).toBe(0);
    // Six seconds from the first beat at 0.06 s.
    expect(ran.stdout).toBe(`${file}\t6.060 s\n`);
    const left = await decode(file);
    const onsets = matchOnsets(left, levelOnsets(left, coarseOnsets(left, 0.02, 0.3 * RATE)));
    // 120 BPM from 0.06 s: 24000 samples a beat.
    expect(onsets.length).toBe(12);
    onsets.forEach((at, k) => expect(at - onsets[0]!, `beat ${k}`).toBe(k * 24000));
    expect(await session.windows()).toEqual([id]);
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);
  });

  test('a routine: a bar counted in, its schemes in order for their bars, the count again between, to its end', async () => {
    const dir = folder('cli-routine');
    const file = join(dir, 'routine.flac');
    const ran = await zendula(['--export', file, '--routine', ROUTINE.name, '--count-in', '1']);
    expect(ran.stderr).toBe('');
    expect(ran.code).toBe(0);
    // Counted at 120, two bars of the scheme at 120; counted at 90 from the
    // first beat after its last bar, a bar of the scheme at 90; the file
    // ends on the beat after that bar.
    const { times, end: t } = beatTimes(FIRST, [
      [4, 120],
      [8, 120],
      [4, 90],
      [4, 90],
    ]);
    expect(ran.stdout).toBe(`${file}\t${t.toFixed(3)} s\n`);
    const left = await decode(file);
    expect(Math.abs(left.length - t * RATE)).toBeLessThanOrEqual(1);
    const found = levelOnsets(left, coarseOnsets(left, 0.02, 0.25 * RATE));
    expect(found.length).toBe(times.length);
    // Within 1 ms of the routine's times, as the practice test above.
    found.forEach((at, k) =>
      expect(Math.abs(at / RATE - times[k]!), `beat ${k} at ${at / RATE}`).toBeLessThan(0.001),
    );
  });

  test('random silence: the seed printed with the length, and that seed makes the same file again', async () => {
    const mute = { on: true, chance: 50, to: 50, minutes: 0, unit: 'bar', each: false };
    await session.seedLocalStorage({ [MUTE_KEY]: JSON.stringify(mute) });
    try {
      const dir = folder('cli-seed');
      const made = async (name: string, seed: string[]) => {
        const file = join(dir, name);
        const args = ['--export', file, '--scheme', WOOD_SCHEME.name, '--practice', '--bars', '8'];
        const ran = await zendula([...args, ...seed]);
        expect(ran.stderr).toBe('');
        expect(ran.code).toBe(0);
        const printed = ran.stdout.match(/^(.*)\t(\d+\.\d{3}) s\tseed (\d+)\n$/);
        expect(printed?.[1]).toBe(file);
        const bytes = readFileSync(file);
        return {
          seed: printed![3]!,
          pcm: new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2),
        };
      };
      // The most two 16-bit files of one sound differ by: a sample may
      // round the other way between two renders (96 dB down), never more.
      const worst = (a: Int16Array, b: Int16Array) => {
        expect(b.length).toBe(a.length);
        let most = 0;
        for (let i = 0; i < a.length; i++) most = Math.max(most, Math.abs(a[i]! - b[i]!));
        return most;
      };
      const picked = await made('picked.wav', []);
      const again = await made('again.wav', ['--seed', picked.seed]);
      expect(again.seed).toBe(picked.seed);
      expect(worst(picked.pcm, again.pcm)).toBeLessThanOrEqual(1);
      // Seeds 7 and 8 draw bars 5, 7 and 8 apart, at one in two: another
      // seed, another file, whole beats heard in one and not the other.
      const seven = await made('seven.wav', ['--seed', '7']);
      const eight = await made('eight.wav', ['--seed', '8']);
      expect(worst(seven.pcm, eight.pcm)).toBeGreaterThan(1000);
    } finally {
      await session.seedLocalStorage({ [MUTE_KEY]: JSON.stringify({ ...mute, on: false }) });
    }
  });
});
