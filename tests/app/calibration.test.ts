// The round trip the real app measures from its own clicks, under
// PulseAudio and under PipeWire: a source remapped from the null sink's
// monitor stands for a microphone that hears the speakers (the web engine
// lists no monitor itself).
//
// What it stores is more than the host's output + input latency, and
// rightly: the servers know only what waits in them. Timed stage by stage
// here (each click's time on the audio clock, when the sink's monitor had
// it, when the detector's block held it, the page's clock mapped to the
// wall clock by its own readings), the way out came within one block of
// the web engine's rendering (9 to 12 ms) of the host's figure, and the
// way in held 45 to 60 ms more than the server says under PulseAudio, 20
// to 35 ms more under PipeWire: the web engine's own capture pipeline,
// between the server's stream and the audio graph. All told the stored
// figure stood 55 to 65 ms above the host's under PulseAudio, 30 to 50
// under PipeWire (whose figure for the way in moves with the graph's
// cycle), within 3 ms from one opening of the microphone to the next. A
// player's strike waits in the same pipeline, so the figure to judge it
// by is the measured one (tests/app/listen-player.test.ts holds a
// stand-in player's timing to it).
import { describe, expect, test } from 'vitest';
import { join } from 'node:path';
import type { ChildProcess } from 'node:child_process';
import { TITLE, waitFor } from '../support/desktop';
import { levelOnsets } from '../support/onsets';
import type { PipeWireServer } from '../support/pipewire';
import { LatencyProbe } from '../support/latency';
import { CAPTURE_RATE, readCapture } from '../support/pulse';
import { heardClicks, storedRoundTrip } from '../support/sound-desktop';
import {
  hearingMicrophone,
  PIPEWIRE,
  recordingsOf,
  remappedSource,
  sinksSideBySide,
  SOUND_SERVERS,
  useServerSession,
} from '../support/sound-servers';
import { descendants } from '../support/processes.mjs';

// 5 ms: under what a player notices as early or late. The measured figure
// may fall short of the host's by no more than that.
const WITHIN_MS = 5;
// What the web engine holds beyond the servers' figures, at most, with
// room over what was measured here (above); more would be a fault of the
// calibration's, not a buffer's.
const ENGINE_BUFFER_MS = 80;

// A scene whose one ball stands still: the calibration's clicks are all
// that sounds.
const STILL_SCENE = JSON.stringify([
  { x: 0.5, length: 0.3, material: 5, note: 14, bpm: 120, seq: 1, playing: false },
]);

describe.each(SOUND_SERVERS)('under %s', (name, startServer) => {
  const live = useServerSession(startServer);

  test('a microphone that hears the sink: the clicks come back, and the round trip stored is the host’s output + input latency and the web engine’s own buffering of the microphone', async () => {
    await live.session.seedLocalStorage({
      'metronome.scene.v1': STILL_SCENE,
      'metronome.listen.v1': '{"on":true,"roundTripMs":null}',
    });
    const file = join(live.session.home, 'capture.raw');
    // Blocks that shrink from most of a second under PulseAudio would let no
    // lag hold over three rounds of clicks (see `hearingMicrophone`).
    const recorder = await hearingMicrophone(live.server, file, live.session.env);
    const app = live.session.launch([], live.server.clientEnv);
    let probes: LatencyProbe[] = [];
    try {
      await live.session.waitForWindow();
      await waitFor(
        'the microphone opened',
        async () => (await recordingsOf(live.server, 'microphone')) === 1,
        30_000,
      );
      const env = { ...process.env, ...live.server.clientEnv };
      const pids = descendants(app.pid);
      probes = [LatencyProbe.start(pids, env), LatencyProbe.start(pids, env, true)];
      const stored = await storedRoundTrip(live.session, 'the round trip stored');
      const host = await waitFor(
        'the host’s figures for both streams',
        () => {
          const [out, back] = probes.map((p) => p.last);
          return out !== undefined && out > 0 && back !== undefined ? (out + back) / 1000 : false;
        },
        10_000,
      );
      await live.session.exec('wmctrl', ['-c', TITLE]);
      expect((await app.exited).code).toBe(0);
      const clicks = heardClicks(readCapture(file));
      console.log(
        `${name}: stored ${stored} ms, host ${host.toFixed(1)} ms, ${clicks.length} clicks`,
      );
      // A round of eight, or more rounds where the way back was still
      // filling after the device woke (see calibration-run.ts).
      expect(clicks.length).toBeGreaterThanOrEqual(8);
      expect(stored).toBeGreaterThanOrEqual(host - WITHIN_MS);
      expect(stored - host).toBeLessThanOrEqual(ENGINE_BUFFER_MS);
    } finally {
      for (const probe of probes) await probe.stop();
      recorder.kill('SIGINT');
    }
  });
});

// A microphone farther away by a delay known to the sample: the sink's
// sound goes through PipeWire's own loopback, 100 ms late, into a second
// null sink, and the microphone hears that one. How late it truly comes
// (the loopback's delay and whatever cycle of the graph it adds) is
// measured beside it: both sinks' monitors are linked, port to port, into
// the two channels of a third, recorded as one stream, so that the two
// are on one clock to the sample. PipeWire only: PulseAudio's loopback
// chases its latency by resampling and holds no fixed delay, and it has
// no port links to measure it by.
describe('under PipeWire, with a loopback between the sink and the microphone', () => {
  const live = useServerSession(PIPEWIRE[1]);
  const DELAY_S = 0.1;

  // Launches the app with `source` as the default microphone and no round
  // trip stored, and returns the one it measures and stores.
  async function calibratedWith(source: string): Promise<number> {
    await live.server.pactl('set-default-source', source);
    await live.session.seedLocalStorage({
      'metronome.scene.v1': STILL_SCENE,
      'metronome.listen.v1': '{"on":true,"roundTripMs":null}',
    });
    const app = live.session.launch([], live.server.clientEnv);
    await live.session.waitForWindow();
    const stored = await storedRoundTrip(
      live.session,
      `the round trip stored, heard from ${source}`,
    );
    await live.session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);
    return stored;
  }

  test('the calibration finds the loopback’s delay more, within 5 ms', async () => {
    const server = live.server as PipeWireServer;
    const near = await hearingMicrophone(
      server,
      join(live.session.home, 'near.raw'),
      live.session.env,
    );
    await server.pactl('load-module', 'module-null-sink', 'sink_name=delayed');
    const loopback = server.spawnTool('pw-loopback', [
      `--delay=${DELAY_S}`,
      '--capture=capture',
      '--capture-props=stream.capture.sink=true',
      '--playback=delayed',
    ]);
    const file = join(live.session.home, 'probe.raw');
    let recorder: ChildProcess | null = null;
    try {
      await remappedSource(server, 'delayed.monitor', 'far-microphone');
      const probe = await sinksSideBySide(server, 'capture', 'delayed', file, live.session.env);
      recorder = probe.recorder;
      const nearTrip = await calibratedWith('microphone');
      const farTrip = await calibratedWith('far-microphone');

      // The loopback's true delay: each click on the left (the sink), met
      // on the right (the far microphone's sink).
      const [left, right] = [probe.channel(0), probe.channel(1)];
      const sent = levelOnsets(left, heardClicks(left));
      const came = levelOnsets(right, heardClicks(right));
      const lags = sent
        .map((s) => {
          const c = came.find(
            (c) => Math.abs(c - s - DELAY_S * CAPTURE_RATE) < 0.05 * CAPTURE_RATE,
          );
          return c === undefined ? NaN : ((c - s) / CAPTURE_RATE) * 1000;
        })
        .filter((lag) => Number.isFinite(lag))
        .sort((a, b) => a - b);
      const delayMs = lags[lags.length >> 1]!;
      console.log(
        `PipeWire: near ${nearTrip} ms, far ${farTrip} ms; the loopback ${delayMs?.toFixed(2)} ms ` +
          `(${lags.length} clicks, from ${lags[0]?.toFixed(2)} to ${lags[lags.length - 1]?.toFixed(2)})`,
      );
      // Both calibrations' clicks, each heard through the loopback.
      expect(lags.length).toBeGreaterThanOrEqual(16);
      // One delay for every click: it is a fixed one.
      expect(lags[lags.length - 1]! - lags[0]!).toBeLessThanOrEqual(1);
      expect(Math.abs(farTrip - nearTrip - delayMs)).toBeLessThanOrEqual(WITHIN_MS);
    } finally {
      recorder?.kill('SIGINT');
      loopback.kill('SIGTERM');
      near.kill('SIGINT');
    }
  });
});
