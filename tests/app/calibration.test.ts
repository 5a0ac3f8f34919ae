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
import { TITLE, waitFor } from '../support/desktop';
import { LatencyProbe } from '../support/latency';
import { readCapture } from '../support/pulse';
import { heardClicks } from '../support/sound-desktop';
import {
  hearingMicrophone,
  SOUND_SERVERS,
  sourceIndex,
  useServerSession,
  type SoundServer,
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

// How many streams record the source `name`.
async function recordingsOf(server: SoundServer, name: string): Promise<number> {
  const index = await sourceIndex(server, name);
  const outputs = await server.pactl('list', 'short', 'source-outputs');
  return outputs.split('\n').filter((line) => Number(line.split('\t')[1]) === index).length;
}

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
      const stored = await waitFor(
        'the round trip stored',
        async () => {
          const listen = JSON.parse(
            (await live.session.localStorage()).get('metronome.listen.v1') ?? 'null',
          );
          return typeof listen?.roundTripMs === 'number' ? (listen.roundTripMs as number) : false;
        },
        30_000,
        250,
      );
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
