// A click track through the real desktop: the Schemes tab's Export…, GTK's
// save dialog, the page's offline render handed to the host piece by piece
// and encoded there. The file is read back by sox, which the program does
// not write: 48 kHz stereo, its length the count-in and eight bars, every
// beat where the schedule puts it, nothing at full scale.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { execFile } from 'node:child_process';
import { existsSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import { coarseOnsets, levelOnsets } from '../support/onsets';
import { waitForStage } from '../support/stage-shots';

const run = promisify(execFile);
const RATE = 48000;

let session: DesktopSession;
beforeAll(async () => {
  session = await DesktopSession.start();
});
afterAll(async () => {
  await session?.stop();
});

async function soxi(flag: string, file: string): Promise<string> {
  return (await run('soxi', [flag, file])).stdout.trim();
}

test('eight bars of a Wood ball at 120 BPM with a bar of count-in, to a 24-bit WAVE file', async () => {
  const folder = join(session.home, 'tracks');
  const file = join(folder, 'click.wav');
  await session.exec('mkdir', ['-p', folder]);
  await session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify([
      { x: 0.5, length: 0.45, material: 0, bpm: 120, seq: 1, playing: false },
    ]),
    'metronome.countin.v1': JSON.stringify({ bars: 1 }),
  });
  const app = session.launch();
  const id = await session.waitForWindow();
  await waitForStage(session, id);
  await session.exec('xdotool', ['windowactivate', '--sync', id]);
  // Into the Schemes tab, then Export… (the fifth stop), which opens the
  // form; its sample size is the sixth stop in it, Export the seventh.
  const keys = ['shift+Tab', 'Return', 'Right', 'Right', 'Right', ...Array(5).fill('Tab')];
  await session.exec('xdotool', ['key', '--delay', '100', ...keys, 'Return']);
  await session.exec('xdotool', ['key', '--delay', '100', ...Array(6).fill('Tab'), 'Down']);
  await session.exec('xdotool', ['key', '--delay', '100', 'Tab', 'Return']);
  const dialog = await session.waitForWindow('Export a click track', 20_000);
  await session.exec('xdotool', ['windowactivate', '--sync', dialog]);
  await session.exec('xdotool', ['key', 'ctrl+a']);
  await session.exec('xdotool', ['type', '--delay', '20', file]);
  await session.exec('xdotool', ['key', 'Return']);
  await waitFor('the file written', async () => existsSync(file), 60_000, 100);
  // Only the file: its temporary name is gone.
  expect(readdirSync(folder)).toEqual(['click.wav']);
  await session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);

  expect(await soxi('-r', file)).toBe('48000');
  expect(await soxi('-c', file)).toBe('2');
  expect(await soxi('-b', file)).toBe('24');
  // A bar of four counts at 120 BPM from 0.06 s, then 32 beats.
  const expectedEnd = 0.06 + 2 + 16;
  expect(Number(await soxi('-s', file))).toBe(Math.round(expectedEnd * RATE));

  const raw = await run('sox', [file, '-t', 'f32', '-c', '1', '-'], {
    encoding: 'buffer',
    maxBuffer: 64 << 20,
  });
  const bytes = raw.stdout as Buffer;
  const left = new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
  let peak = 0;
  for (const x of left) peak = Math.max(peak, Math.abs(x));
  expect(peak).toBeGreaterThan(0.05);
  expect(peak).toBeLessThan(0.97);
  const onsets = levelOnsets(left, coarseOnsets(left, 0.02, 0.3 * RATE));
  const expected = [
    ...Array.from({ length: 4 }, (_, k) => 0.06 + 0.5 * k),
    ...Array.from({ length: 32 }, (_, k) => 2.06 + 0.5 * k),
  ];
  expect(onsets.length).toBe(expected.length);
  // Each strike within 1 ms of its beat: ten times closer than the
  // smallest asynchrony a player hears against a click.
  onsets.forEach((at, k) =>
    expect(Math.abs(at / RATE - expected[k]!), `beat ${k} at ${at / RATE}`).toBeLessThan(0.001),
  );
});
