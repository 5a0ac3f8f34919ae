// Listening in the real app, under a PulseAudio with a null sink: a
// source remapped from the sink's monitor stands for the microphone (the
// web engine lists no monitor itself). The host lets its page open it, a
// pause closes it; with no microphone at all the setting turns itself off
// and the metronome plays on as before.
import { expect, test } from 'vitest';
import { join } from 'node:path';
import { TITLE, sleep, waitFor } from '../support/desktop';
import { CAPTURE_RATE } from '../support/pulse';
import {
  clicksFrom,
  organScene,
  recordedSoFar,
  useSoundDesktop,
  waitForClick,
} from '../support/sound-desktop';

const desktop = useSoundDesktop();
const LISTEN_ON = '{"on":true,"roundTripMs":null}';

// The capture streams reading from the source named `source`.
async function capturesOf(source: string): Promise<number> {
  const { pulse } = desktop;
  const sources = await pulse.pactl('list', 'short', 'sources');
  const index = sources.match(new RegExp(`^(\\d+)\\t${source}\\t`, 'm'))?.[1];
  if (index === undefined) return 0;
  const outputs = await pulse.pactl('list', 'short', 'source-outputs');
  return outputs.split('\n').filter((line) => line.split('\t')[1] === index).length;
}

async function addMicrophone(): Promise<void> {
  await desktop.pulse.pactl(
    'load-module',
    'module-remap-source',
    'master=capture.monitor',
    'source_name=microphone',
  );
  await desktop.pulse.pactl('set-default-source', 'microphone');
}

async function close(app: {
  exited: Promise<{ code: number | null }>;
}): Promise<Map<string, string>> {
  await desktop.session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  return desktop.session.localStorage();
}

test('stored on with a microphone: the page opens it at start, Space (pause) closes it and resumes it', async () => {
  await addMicrophone();
  const { session, pulse } = desktop;
  await session.seedLocalStorage({
    'metronome.scene.v1': organScene(120),
    'metronome.listen.v1': LISTEN_ON,
  });
  const app = session.launch([], pulse.clientEnv);
  const id = await session.waitForWindow();
  await waitFor(
    'the microphone opened',
    async () => (await capturesOf('microphone')) === 1,
    30_000,
  );
  await session.exec('xdotool', ['windowactivate', '--sync', id]);
  await session.exec('xdotool', ['key', 'space']);
  await waitFor(
    'the microphone closed by the pause',
    async () => (await capturesOf('microphone')) === 0,
    10_000,
  );
  await session.exec('xdotool', ['key', 'space']);
  await waitFor(
    'the microphone opened again',
    async () => (await capturesOf('microphone')) === 1,
    10_000,
  );
  // Still on through the pause (the round trip measured meanwhile is
  // tests/app/calibration.test.ts's).
  const stored = await close(app);
  expect(JSON.parse(stored.get('metronome.listen.v1') ?? 'null').on).toBe(true);
});

test('no microphone at all: the setting turns itself off and the metronome plays on, on its beat', async () => {
  const { session, pulse } = desktop;
  await session.seedLocalStorage({
    'metronome.scene.v1': organScene(120),
    'metronome.listen.v1': LISTEN_ON,
  });
  const file = join(session.home, 'capture.raw');
  const recording = pulse.record(file);
  const app = session.launch([], pulse.clientEnv);
  await session.waitForWindow();
  await waitForClick(file);
  // Long enough for the page's asking to have failed.
  await sleep(3000);
  const from = recordedSoFar(file);
  const clicks = await clicksFrom(file, from, 5, 10_000);
  const stored = await close(app);
  await recording.stop();
  expect(JSON.parse(stored.get('metronome.listen.v1') ?? 'null')).toEqual({
    on: false,
    roundTripMs: null,
    engineMs: null,
  });
  // Every click half a second after the one before, at 120 BPM, within
  // 2 ms: far under what a player hears as unsteady.
  expect(clicks.length).toBeGreaterThanOrEqual(5);
  for (let i = 1; i < clicks.length; i++) {
    expect(Math.abs((clicks[i]! - clicks[i - 1]!) / CAPTURE_RATE - 0.5)).toBeLessThan(0.002);
  }
});
