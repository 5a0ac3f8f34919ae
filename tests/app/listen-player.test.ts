// A player's timing as the real app reports it, under PulseAudio and under
// PipeWire with its pulse server, as GNOME desktops run it. The microphone
// is a source remapped from the null sink's monitor, so it hears the app's
// clicks as a player would hear them from the speakers; a stand-in player
// claps into the same sink, 20 ms late and 15 ms early by turns, in the
// silent bars of practice (one bar played, one silent), where nothing of
// the metronome's sounds and drift shows.
//
// How its timing is known: the stand-in plays one stream of its own into
// the sink, written ahead of the clock as it runs, so that a sample of it
// reaches the sink a fixed time after it was written; a first clap, before
// the app starts, finds that time. It then places each clap by the beats'
// grid, found from the app's clicks in the sink's monitor (half a second
// apart to the sample at 120 BPM), and at the end each clap's true offset
// is measured from the monitor's recording itself: where its own waveform
// lies, against the grid. What the app writes in the practice log must
// match those offsets.
import { describe, expect, test } from 'vitest';
import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { TITLE, waitFor, type DesktopSession } from '../support/desktop';
import { levelOnsets, matchOnsets } from '../support/onsets';
import type { PipeWireServer } from '../support/pipewire';
import { CAPTURE_RATE, readCapture } from '../support/pulse';
import { heardClicks, organScene, storedRoundTrip } from '../support/sound-desktop';
import {
  hearingMicrophone,
  PIPEWIRE,
  recordingsOf,
  remappedSource,
  sinksSideBySide,
  SOUND_SERVERS,
  useServerSession,
  type SoundServer,
} from '../support/sound-servers';

const RATE = CAPTURE_RATE;
const BEAT = RATE / 2;
// 5 ms: under what a player notices as early or late; the mean and the
// spread the app reports must each be that close to the claps' own.
const WITHIN_MS = 5;
// With headphones the round trip is the server's figures and the engine's
// share kept from an earlier opening of the microphone, which moves by a
// few ms from one opening to the next (the mean read −4.7 to +0.5 ms off
// the claps' own here): its mean is held to 10 ms, about what a trained
// player hears as early or late against a click.
const HEADPHONES_WITHIN_MS = 10;
const OFFSETS_MS = [20, -15];
const CLAPS = 12;

// A clap: a burst of noise at full strength at once, dying in ~8 ms (the
// same shape as the rendered tests' claps), as 16-bit samples.
const CLAP = (() => {
  let s = 77;
  const random = (): number => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
  return Int16Array.from({ length: Math.round(0.04 * RATE) }, (_, i) =>
    Math.round(0.6 * 32767 * Math.exp(-i / (0.008 * RATE)) * (2 * random() - 1)),
  );
})();

// The stand-in's own stream into the sink: silence and claps, written
// half a second ahead of the wall clock, 10 ms at a time. Its sound server
// holds a quarter of a second of it: with 20 ms, as a busy machine showed,
// pacat was sometimes not run in time, the server played a few ms of
// silence, and every later clap came that much later than placed.
const LEAD_S = 0.5;
class StandIn {
  private readonly child: ChildProcess;
  private readonly timer: ReturnType<typeof setInterval>;
  private readonly start = performance.now();
  private written = 0;
  private readonly claps: number[] = [];

  constructor(env: NodeJS.ProcessEnv, sink: string) {
    this.child = spawn(
      'pacat',
      [
        '--playback',
        `--device=${sink}`,
        '--raw',
        '--format=s16le',
        `--rate=${RATE}`,
        '--channels=1',
        '--latency-msec=250',
      ],
      { env, stdio: ['pipe', 'ignore', 'ignore'] },
    );
    // Ended with the test, it may take no more.
    this.child.stdin!.on('error', () => {});
    this.timer = setInterval(() => this.fill(), 10);
    this.fill();
  }

  /** How far it has written, in samples of its stream. */
  get ahead(): number {
    return this.written;
  }

  /** A clap at sample `at` of its stream, which must not be written yet. */
  clap(at: number): void {
    if (at < this.written) throw new Error(`clap at ${at} already written (${this.written})`);
    this.claps.push(at);
  }

  private fill(): void {
    const due = Math.round(((performance.now() - this.start) / 1000 + LEAD_S) * RATE);
    if (due <= this.written) return;
    const chunk = new Int16Array(due - this.written);
    for (const at of this.claps) {
      for (let k = Math.max(0, this.written - at); k < CLAP.length; k++) {
        const i = at + k - this.written;
        if (i >= chunk.length) break;
        chunk[i] = CLAP[k]!;
      }
    }
    this.written = due;
    this.child.stdin!.write(Buffer.from(chunk.buffer));
  }

  stop(): void {
    clearInterval(this.timer);
    this.child.stdin!.end();
    this.child.kill('SIGTERM');
  }
}

// Where the clap's own waveform lies in `samples`, searched within
// `reach` samples of `near`.
function clapAt(samples: Int16Array, near: number, reach: number): number {
  let best = near;
  let bestScore = -Infinity;
  const span = Math.round(0.02 * RATE);
  for (let at = near - reach; at <= near + reach; at++) {
    let score = 0;
    for (let i = 0; i < span; i++) score += (samples[at + i] ?? 0) * CLAP[i]!;
    if (score > bestScore) {
      bestScore = score;
      best = at;
    }
  }
  return best;
}

// The beats' grid from clicks found to the sample: the sample of beat 0,
// counting from the first click given.
function gridOf(clicks: number[]): number {
  const first = clicks[0]!;
  const phases = clicks.map((c) => c - Math.round((c - first) / BEAT) * BEAT).sort((a, b) => a - b);
  return phases[phases.length >> 1]!;
}

// How the stand-in and the app are put together: which sink the stand-in
// claps into, and the recordings of the app's clicks and of the claps, on
// one clock to the sample.
interface Route {
  name: string;
  env: NodeJS.ProcessEnv;
  sink: string;
  clicks(): Int16Array;
  claps(): Int16Array;
  /** Settles once the app, launched, has its round trip for the session. */
  calibrated(): Promise<unknown>;
  /** How close the log's mean must come to the claps' own (ms). */
  withinMs: number;
}

// Claps by the grid of the app's clicks, the app playing the organ scene
// with every other bar silent, and the practice log it writes against
// the claps as recorded.
async function playAlong(
  live: { session: DesktopSession; server: SoundServer },
  route: Route,
): Promise<void> {
  const player = new StandIn(route.env, route.sink);
  try {
    // The first clap, alone in the sink: where the stand-in's stream
    // lies on the recording's own clock.
    const marker = player.ahead + RATE / 10;
    player.clap(marker);
    const heard = await waitFor('the first clap', () => heardClicks(route.claps())[0], 10_000);
    const recorded = route.claps();
    const offset = clapAt(recorded, levelOnsets(recorded, [heard])[0]!, 200) - marker;

    await live.session.seedLocalStorage({
      'metronome.scene.v1': organScene(120),
      'metronome.silence.v1': JSON.stringify({ on: true, play: 1, rest: 1 }),
    });
    const app = live.session.launch([], live.server.clientEnv);
    await live.session.waitForWindow();
    await route.calibrated();
    // Two bars more of the scene alone, to find its grid and which of
    // its bars are silent.
    const settled = route.clicks().length;
    await waitFor(
      'two bars of the scene',
      () => route.clicks().length > settled + 4 * RATE,
      10_000,
      100,
    );
    const before = route.clicks();
    const clicks = matchOnsets(
      before,
      levelOnsets(
        before,
        heardClicks(before.subarray(settled)).map((c) => c + settled),
      ),
    );
    const zero = gridOf(clicks);
    // Bars go played, silent, played, ...: a beat sounds where one a
    // whole cycle (eight beats) before it did.
    const beatOf = (sample: number): number => Math.round((sample - zero) / BEAT);
    const place = (beat: number): number => ((beat % 8) + 8) % 8;
    const played = new Set(clicks.map((c) => place(beatOf(c))));
    const sounding = (beat: number): boolean => played.has(place(beat));
    const lastBeat = beatOf(clicks[clicks.length - 1]!);
    // The claps, in the silent bars from half a second past what is written.
    const planned: { beat: number; offsetMs: number }[] = [];
    for (let beat = lastBeat + 1; planned.length < CLAPS; beat++) {
      const at = zero + beat * BEAT;
      if (sounding(beat) || at - offset < player.ahead + RATE / 2) continue;
      const offsetMs = OFFSETS_MS[planned.length % OFFSETS_MS.length]!;
      player.clap(at + Math.round((offsetMs / 1000) * RATE) - offset);
      planned.push({ beat, offsetMs });
    }
    const end = zero + (planned[planned.length - 1]!.beat + 2) * BEAT;
    await waitFor('the last clap heard', () => route.claps().length > end, 30_000, 200);
    const closedAt = Date.now();
    await live.session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);

    const heardSound = route.clicks();
    const samples = route.claps();
    const after = heardClicks(heardSound.subarray(settled)).map((c) => c + settled);
    // Every click of the scene still on its grid, to the sample (so the
    // claps' offsets are measured against the beats as heard).
    const scene = matchOnsets(heardSound, levelOnsets(heardSound, after)).filter((c) =>
      planned.every((p) => Math.abs(c - (zero + p.beat * BEAT)) > 0.05 * RATE),
    );
    // The grid again from every click, placed against one template: the
    // first two bars' own may set it a few samples apart.
    const phases = scene.map((c) => c - zero - beatOf(c) * BEAT).sort((a, b) => a - b);
    const onGrid = zero + phases[phases.length >> 1]!;
    const offGrid = scene.filter((c) => Math.abs(c - onGrid - beatOf(c) * BEAT) > 2);
    expect(offGrid).toEqual([]);
    const truth = planned.map((p) => {
      const beat = onGrid + p.beat * BEAT;
      const placed = beat + Math.round((p.offsetMs / 1000) * RATE);
      return ((clapAt(samples, placed, Math.round(0.005 * RATE)) - beat) / RATE) * 1000;
    });
    // Every clap reached the sink whole where it was placed (its peak
    // near the 0.6 it was written at), so what the app missed would be
    // its own to miss.
    for (const p of planned) {
      const placed = zero + p.beat * BEAT + Math.round((p.offsetMs / 1000) * RATE);
      const at = clapAt(samples, placed, 220);
      const peak = Math.max(...Array.from(samples.subarray(at, at + 200), Math.abs));
      const found = clapAt(samples, placed, RATE / 4) - placed;
      expect(
        peak,
        `the clap on beat ${p.beat}, found ${found} samples from its place`,
      ).toBeGreaterThan(0.5 * 32767);
    }
    const mean = truth.reduce((s, t) => s + t, 0) / truth.length;
    const spread = Math.sqrt(truth.reduce((s, t) => s + (t - mean) ** 2, 0) / truth.length);
    const log = JSON.parse((await live.session.localStorage()).get('metronome.log.v1') ?? '[]');
    const session0 = log[log.length - 1];
    console.log(
      `${route.name}: claps at ${truth.map((t) => t.toFixed(1)).join(' ')} ms; ` +
        `log ${JSON.stringify(session0)}; stand-in at ${offset} samples`,
    );
    // Written as the window closed, not only every 10 s before: the
    // last claps come after the last of those.
    expect(Date.parse(session0.start) + session0.seconds * 1000).toBeGreaterThan(closedAt - 1000);
    expect(session0.hits).toBe(CLAPS);
    expect(Math.abs(session0.meanMs - mean)).toBeLessThanOrEqual(route.withinMs);
    expect(Math.abs(session0.spreadMs - spread)).toBeLessThanOrEqual(WITHIN_MS);
    expect(Math.abs(session0.silentMeanMs - mean)).toBeLessThanOrEqual(route.withinMs);
  } finally {
    player.stop();
  }
}

describe.each(SOUND_SERVERS)('under %s', (name, startServer) => {
  const live = useServerSession(startServer);

  test('a stand-in player 20 ms late and 15 ms early by turns in the silent bars: the practice log gives its mean and spread within 5 ms, every clap matched and nothing else', async () => {
    const file = join(live.session.home, 'capture.raw');
    const recorder = await hearingMicrophone(live.server, file, live.session.env);
    await live.session.seedLocalStorage({
      'metronome.listen.v1': '{"on":true,"roundTripMs":null}',
    });
    try {
      await playAlong(live, {
        name,
        env: { ...live.session.env, ...live.server.clientEnv },
        sink: 'capture',
        clicks: () => readCapture(file),
        claps: () => readCapture(file),
        calibrated: () => storedRoundTrip(live.session, 'the round trip measured'),
        withinMs: WITHIN_MS,
      });
    } finally {
      recorder.kill('SIGINT');
    }
  });
});

// With headphones the microphone hears the player and none of the clicks:
// the app's sound goes to the null sink as before, and the stand-in claps
// into a second one, `room`, whose monitor the microphone hears. Both
// monitors are linked port to port into the two channels of a third,
// recorded as one stream, so that clicks and claps are on one clock. A
// first run, with a microphone that hears the sink, calibrates and keeps
// what the web engine holds beyond the sound server's figures; the second,
// with headphones, hears no click back and must judge by those figures
// and what was kept. PipeWire only, for its port links.
describe('under PipeWire, with headphones after a calibration with speakers', () => {
  const live = useServerSession(PIPEWIRE[1]);

  test('the stand-in player’s mean in the practice log within 10 ms, its spread within 5 ms', async () => {
    const server = live.server as PipeWireServer;
    const env = { ...live.session.env, ...server.clientEnv };
    const near = await hearingMicrophone(
      server,
      join(live.session.home, 'near.raw'),
      live.session.env,
    );
    const file = join(live.session.home, 'probe.raw');
    let recorder: ChildProcess | null = null;
    try {
      await live.session.seedLocalStorage({
        'metronome.scene.v1': organScene(120),
        'metronome.listen.v1': '{"on":true,"roundTripMs":null}',
      });
      const speakers = live.session.launch([], server.clientEnv);
      await live.session.waitForWindow();
      await storedRoundTrip(live.session);
      await live.session.exec('wmctrl', ['-c', TITLE]);
      expect((await speakers.exited).code).toBe(0);
      const kept = JSON.parse((await live.session.localStorage()).get('metronome.listen.v1')!);
      expect(kept.engineMs).toBeGreaterThan(0);

      await server.pactl('load-module', 'module-null-sink', 'sink_name=room');
      await remappedSource(server, 'room.monitor', 'headset');
      await server.pactl('set-default-source', 'headset');
      const probe = await sinksSideBySide(server, 'capture', 'room', file, live.session.env);
      recorder = probe.recorder;
      await playAlong(live, {
        name: 'PipeWire, headphones',
        env,
        sink: 'room',
        clicks: () => probe.channel(0),
        claps: () => probe.channel(1),
        // Nothing is stored when no click comes back: the microphone open,
        // then one round of the calibration's clicks (3.3 s with the wait
        // for the last) is over, and one round is enough to know.
        calibrated: async () => {
          await waitFor(
            'the headset opened',
            async () => (await recordingsOf(server, 'headset')) === 1,
            30_000,
          );
          const from = probe.channel(0).length;
          await waitFor(
            'a round of calibration',
            () => probe.channel(0).length > from + 4 * RATE,
            10_000,
            100,
          );
        },
        withinMs: HEADPHONES_WITHIN_MS,
      });
    } finally {
      recorder?.kill('SIGINT');
      near.kill('SIGINT');
    }
  });
});
