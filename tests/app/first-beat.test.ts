// The first beat of an instrument whose recordings were not loaded yet, in
// the real app with its real decoder: after choosing it by key and adding a
// ball at once, after a start on a stored scene, and after opening a starter
// set, the first beat is the recording, like every beat after it, not the
// synthesised stand-in.
import { describe, expect, test } from 'vitest';
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { TITLE, waitFor } from '../support/desktop';
import { CAPTURE_RATE, readCapture } from '../support/pulse';
import { fft } from '../support/fft.mjs';
import { waitForStage } from '../support/stage-shots';
import { useSoundDesktop } from '../support/sound-desktop';

// Beats as sudden rises of the sound: the energy of a 5 ms frame at least
// ten times (10 dB) that of every frame of the 50 ms before it and above a
// floor, at least 0.3 s after the last. A ringing instrument's tail is far
// below the next strike, so this finds beats that overlap.
const FRAME = Math.round(CAPTURE_RATE * 0.005);
function beatOnsets(samples: Int16Array): number[] {
  const energy: number[] = [];
  for (let i = 0; i + FRAME <= samples.length; i += FRAME) {
    let sum = 0;
    for (let k = i; k < i + FRAME; k++) sum += samples[k]! * samples[k]!;
    energy.push(sum / FRAME);
  }
  const onsets: number[] = [];
  for (let f = 10; f < energy.length; f++) {
    const before = Math.max(...energy.slice(f - 10, f));
    const last = onsets[onsets.length - 1];
    const sinceLast = last === undefined ? Infinity : f * FRAME - last;
    if (energy[f]! > 300 * 300 && energy[f]! > 10 * before && sinceLast > 0.3 * CAPTURE_RATE) {
      onsets.push(f * FRAME);
    }
  }
  return onsets;
}

// The magnitude spectrum of the 186 ms from an onset, 40 Hz to 8 kHz.
const SPAN = 8192;
function spectrumAt(samples: Int16Array, onset: number): Float64Array {
  const re = new Float64Array(SPAN);
  const im = new Float64Array(SPAN);
  for (let i = 0; i < SPAN; i++) {
    re[i] = (samples[onset + i] ?? 0) * (0.5 - 0.5 * Math.cos((2 * Math.PI * i) / (SPAN - 1)));
  }
  fft(re, im);
  const bin = CAPTURE_RATE / SPAN;
  const from = Math.ceil(40 / bin);
  const to = Math.floor(8000 / bin);
  return Float64Array.from({ length: to - from }, (_, k) =>
    Math.hypot(re[from + k]!, im[from + k]!),
  );
}

// How alike two beats sound: the cosine of their magnitude spectra (1 for
// the same sound at any level; a recording against the synthesised row of
// the same instrument comes out near 0).
function likeness(a: Float64Array, b: Float64Array): number {
  let dot = 0;
  let aa = 0;
  let bb = 0;
  for (let k = 0; k < a.length; k++) {
    dot += a[k]! * b[k]!;
    aa += a[k]! * a[k]!;
    bb += b[k]! * b[k]!;
  }
  return dot / Math.sqrt(aa * bb);
}

describe('the first beat of an instrument not yet loaded', () => {
  const desktop = useSoundDesktop('all');

  // Starts the app on the given storage, lets `act` play, and records until
  // `beats` beats have been heard; returns how alike the first beat is to
  // each later one, and how alike the later ones are to each other.
  async function firstBeats(
    name: string,
    beats: number,
    act: (id: string) => Promise<void>,
    seed?: Record<string, string>,
  ) {
    rmSync(desktop.session.storageDir, { recursive: true, force: true });
    if (seed) await desktop.session.seedLocalStorage(seed);
    const file = join(desktop.session.home, `${name}.raw`);
    const recording = desktop.pulse.record(file);
    const app = desktop.session.launch([], desktop.pulse.clientEnv);
    try {
      const id = await desktop.session.waitForWindow();
      await act(id);
      await waitFor(
        `${beats} beats`,
        () => beatOnsets(readCapture(file)).length > beats,
        60_000,
        250,
      );
    } finally {
      await desktop.session.exec('wmctrl', ['-c', TITLE]).catch(() => {});
      await Promise.race([app.exited, new Promise((r) => setTimeout(r, 10_000))]);
      app.kill();
    }
    const samples = await recording.stop();
    const onsets = beatOnsets(samples).slice(0, beats);
    const spectra = onsets.map((o) => spectrumAt(samples, o));
    const first = spectra.slice(1).map((s) => likeness(spectra[0]!, s));
    const later = spectra.slice(2).map((s) => likeness(spectra[1]!, s));
    return { first, later, onsets, stored: await desktop.session.localStorage() };
  }

  test('Gong chosen with = and a ball added with N at once: the first beat sounds like those after it', async () => {
    const found = await firstBeats('keys', 4, async (id) => {
      await waitForStage(desktop.session, id);
      await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
      // Both keys in one go, 12 ms apart: the ball starts while the gong's
      // recordings are being decoded.
      await desktop.session.exec('xdotool', ['key', 'equal', 'n']);
    });
    const scene = JSON.parse(found.stored.get('metronome.scene.v1') ?? '[]');
    expect(scene.some((b: { material: number }) => b.material === 11)).toBe(true);
    const message = `first ${found.first.map((v) => v.toFixed(2))}, later ${found.later.map((v) => v.toFixed(2))}`;
    expect(Math.min(...found.first), message).toBeGreaterThan(0.8);
    expect(Math.min(...found.first), message).toBeGreaterThan(Math.min(...found.later) - 0.1);
  });

  test('a stored scene of a Gong starts on its recording', async () => {
    const found = await firstBeats('stored', 4, async () => {}, {
      'metronome.scene.v1': JSON.stringify([
        { x: 0.5, length: 0.3, material: 11, note: 8, bpm: 60, seq: 1, playing: true },
      ]),
    });
    const message = `first ${found.first.map((v) => v.toFixed(2))}, later ${found.later.map((v) => v.toFixed(2))}`;
    expect(Math.min(...found.first), message).toBeGreaterThan(0.8);
    expect(Math.min(...found.first), message).toBeGreaterThan(Math.min(...found.later) - 0.1);
  });

  test('the Blagovest set, opened from the keyboard, starts on the Deep Bell recording', async () => {
    const found = await firstBeats('set', 3, async (id) => {
      await waitForStage(desktop.session, id);
      await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
      // Back from the page to the menu button and open the sheet, on to
      // the Sets tab, then through the Open buttons of the sets to the
      // fifth, Blagovest.
      const keys = ['shift+Tab', 'Return', 'Right', 'Right', 'Tab', 'Tab', 'Tab', 'Tab', 'Tab'];
      await desktop.session.exec('xdotool', ['key', '--delay', '100', ...keys, 'Return']);
    });
    const scene = JSON.parse(found.stored.get('metronome.scene.v1') ?? '[]');
    expect(scene.map((b: { material: number }) => b.material)).toEqual([4]);
    const message = `first ${found.first.map((v) => v.toFixed(2))}, later ${found.later.map((v) => v.toFixed(2))}`;
    expect(Math.min(...found.first), message).toBeGreaterThan(0.8);
  });
});
