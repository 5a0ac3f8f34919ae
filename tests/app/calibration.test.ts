// The round trip the real app measures from its own clicks, under
// PulseAudio and under PipeWire: a source remapped from the null sink's
// monitor stands for a microphone that hears the speakers (the web engine
// lists no monitor itself). What it stores must be the way out and the
// way back in as the host reports them (tests/app/latency.test.ts holds
// those against the servers), and under PulseAudio what the server says
// every stream on the path holds; a loopback of known delay put between
// the sink and the microphone must add just that.
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { spawn } from 'node:child_process';
import { join } from 'node:path';
import { DesktopSession, TITLE, sleep, waitFor } from '../support/desktop';
import {
  LatencyProbe,
  parseSinkInputs,
  parseSourceOutputs,
  type ServerStream,
} from '../support/latency';
import { PipeWireServer } from '../support/pipewire';
import { CAPTURE_RATE, PulseServer, readCapture } from '../support/pulse';
import { heardClicks } from '../support/sound-desktop';
import { descendants } from '../support/processes.mjs';

// 5 ms: under what a player notices as early or late.
const WITHIN_MS = 5;

type Server = PulseServer | PipeWireServer;
const servers: [string, (dir: string, env: NodeJS.ProcessEnv) => Promise<Server>][] = [
  ['PulseAudio', (dir, env) => PulseServer.start(dir, env)],
  ['PipeWire', (dir, env) => PipeWireServer.start(dir, env)],
];

// A scene whose one ball stands still: the calibration's clicks are all
// that sounds, and none of the scene's is taken for them.
const STILL_SCENE = JSON.stringify([
  { x: 0.5, length: 0.3, material: 5, note: 14, bpm: 120, seq: 1, playing: false },
]);

const median = (xs: number[]): number => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;

async function sourceIndex(server: Server, name: string): Promise<number | undefined> {
  const sources = await server.pactl('list', 'short', 'sources');
  const index = sources.match(new RegExp(`^(\\d+)\\t${name}\\t`, 'm'))?.[1];
  return index === undefined ? undefined : Number(index);
}

// The streams recording the source `name`.
async function recordingsOf(server: Server, name: string): Promise<ServerStream[]> {
  const index = await sourceIndex(server, name);
  const records = parseSourceOutputs(await server.pactl('list', 'source-outputs'));
  return records.filter((s) => s.sink === index);
}

// A microphone hearing the sink `heard`.
async function addMicrophone(server: Server, heard: string): Promise<void> {
  await server.pactl(
    'load-module',
    'module-remap-source',
    `master=${heard}.monitor`,
    'source_name=microphone',
  );
  await waitFor('the microphone', () => sourceIndex(server, 'microphone'), 10_000);
  await server.pactl('set-default-source', 'microphone');
}

// What the server says every stream on the way from the app's sound to its
// microphone holds, summed (ms): the app's playback, a loopback's two
// streams if there is one, the app's recording.
async function serverPathMs(server: PulseServer, loopback: boolean): Promise<number> {
  const plays = parseSinkInputs(await server.pactl('list', 'sink-inputs'));
  const one = (streams: ServerStream[], what: string): number => {
    if (streams.length !== 1) throw new Error(`${streams.length} streams for ${what}`);
    return streams[0]!.latencyUsec;
  };
  let usec =
    one(
      plays.filter((s) => s.pid !== null),
      'the app’s sound',
    ) + one(await recordingsOf(server, 'microphone'), 'the app’s microphone');
  if (loopback) {
    usec +=
      one(
        plays.filter((s) => s.pid === null),
        'the loopback’s playback',
      ) +
      one(
        (await recordingsOf(server, 'capture.monitor')).filter((s) => s.pid === null),
        'the loopback’s recording',
      );
  }
  return usec / 1000;
}

interface Calibrated {
  stored: number;
  host: number;
  server: number | null;
}

describe.each(servers)('under %s', (name, startServer) => {
  let session: DesktopSession;
  let server: Server;
  beforeEach(async () => {
    session = await DesktopSession.start();
    server = await startServer(session.home, session.env);
  });
  afterEach(async () => {
    await session?.stop();
    await server?.stop();
  });

  // Starts the app listening for the first time, waits for the calibration's
  // eight clicks to sound and the last to come back, and gives the round
  // trip it stored, the host's output + input latency for its streams
  // meanwhile, and (under PulseAudio) the server's figure for the path.
  async function calibrate(loopback: boolean): Promise<Calibrated> {
    await session.seedLocalStorage({
      'metronome.scene.v1': STILL_SCENE,
      'metronome.listen.v1': '{"on":true,"roundTripMs":null}',
    });
    const file = join(session.home, 'capture.raw');
    const recorder = spawn(
      'parecord',
      [
        '--device=capture.monitor',
        '--raw',
        '--format=s16le',
        `--rate=${CAPTURE_RATE}`,
        '--channels=1',
        '--latency-msec=20',
        file,
      ],
      { env: { ...session.env, ...server.clientEnv }, stdio: 'ignore' },
    );
    const env = { ...process.env, ...server.clientEnv };
    const app = session.launch([], server.clientEnv);
    let probes: LatencyProbe[] = [];
    try {
      await session.waitForWindow();
      await waitFor(
        'the microphone opened',
        async () => (await recordingsOf(server, 'microphone')).length === 1,
        30_000,
        100,
      );
      const pids = descendants(app.pid);
      probes = [LatencyProbe.start(pids, env), LatencyProbe.start(pids, env, true)];
      const serverFigures: number[] = [];
      await waitFor(
        'the calibration’s eight clicks',
        async () => {
          if (server instanceof PulseServer)
            serverFigures.push(await serverPathMs(server, loopback));
          return heardClicks(readCapture(file)).length >= 8;
        },
        30_000,
        200,
      );
      // The last click's return is awaited 0.7 s after it sounds, at most.
      await sleep(1500);
      const host = (probes[0]!.last! + probes[1]!.last!) / 1000;
      await session.exec('wmctrl', ['-c', TITLE]);
      expect((await app.exited).code).toBe(0);
      expect(heardClicks(readCapture(file))).toHaveLength(8);
      const listen = JSON.parse(
        (await session.localStorage()).get('metronome.listen.v1') ?? 'null',
      );
      expect(listen.on).toBe(true);
      expect(typeof listen.roundTripMs).toBe('number');
      const found = {
        stored: listen.roundTripMs as number,
        host,
        server: serverFigures.length ? median(serverFigures) : null,
      };
      console.log(`${name}${loopback ? ', loopback' : ''}: ${JSON.stringify(found)}`);
      return found;
    } finally {
      for (const probe of probes) await probe.stop();
      recorder.kill('SIGINT');
    }
  }

  test('a microphone that hears the sink: the round trip is the host’s output + input latency', async () => {
    await addMicrophone(server, 'capture');
    const found = await calibrate(false);
    expect(found.host).toBeGreaterThan(0);
    expect(Math.abs(found.stored - found.host)).toBeLessThanOrEqual(WITHIN_MS);
    if (found.server !== null) {
      expect(Math.abs(found.stored - found.server)).toBeLessThanOrEqual(WITHIN_MS);
    }
  });

  test.runIf(name === 'PulseAudio')(
    'a loopback of 150 ms between the sink and the microphone: the server’s figure for the whole path',
    async () => {
      await server.pactl('load-module', 'module-null-sink', 'sink_name=room');
      await server.pactl(
        'load-module',
        'module-loopback',
        'source=capture.monitor',
        'sink=room',
        'latency_msec=150',
        'source_dont_move=true',
        'sink_dont_move=true',
      );
      await server.pactl('set-default-sink', 'capture');
      await addMicrophone(server, 'room');
      const found = await calibrate(true);
      expect(found.server!).toBeGreaterThan(140);
      expect(Math.abs(found.stored - found.server!)).toBeLessThanOrEqual(WITHIN_MS);
    },
  );
});
