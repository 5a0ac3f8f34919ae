// The host's latency watch against real sound servers, PulseAudio and
// PipeWire, for the page's playback and for its recording from the
// microphone: it finds the stream of the processes it is given, agrees
// with what the server itself reports for it, follows the stream to
// another device, and says 0 when there is no server.
import { afterAll, afterEach, beforeAll, describe, expect, test } from 'vitest';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { sleep, waitFor } from '../support/desktop';
import {
  LatencyProbe,
  parseSinkInputs,
  parseSourceOutputs,
  type ServerStream,
} from '../support/latency';
import { PipeWireServer } from '../support/pipewire';
import { PulseServer } from '../support/pulse';

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

// A stream of silence from its own process, asking the server for `ms` of buffer.
function player(ms: number, env: NodeJS.ProcessEnv, sink?: string): ChildProcess {
  const to = sink ? [`--device=${sink}`] : [];
  return spawn('pacat', [`--latency-msec=${ms}`, ...to, '/dev/zero'], {
    env: { ...process.env, ...env },
    stdio: 'ignore',
  });
}

// A recording of `source` from its own process, asking for `ms` of buffer.
function recorder(ms: number, env: NodeJS.ProcessEnv, source: string): ChildProcess {
  return spawn('parec', [`--latency-msec=${ms}`, `--device=${source}`], {
    env: { ...process.env, ...env },
    stdio: 'ignore',
  });
}

// The playback stream of `pid`, or with `capture` its recording stream.
async function streamOf(
  server: PulseServer | PipeWireServer,
  pid: number,
  capture = false,
): Promise<ServerStream | undefined> {
  const streams = capture
    ? parseSourceOutputs(await server.pactl('list', 'source-outputs'))
    : parseSinkInputs(await server.pactl('list', 'sink-inputs'));
  return streams.find((s) => s.pid === pid);
}

// Moves the stream of `pid` to the sink named `sink` and waits until it
// plays there: under load PipeWire's session manager can let a move asked
// for just after the sink appeared go unanswered, so it is asked again.
async function moveStream(
  server: PulseServer | PipeWireServer,
  pid: number,
  sink: string,
): Promise<void> {
  const sinks = await server.pactl('list', 'short', 'sinks');
  const target = Number(sinks.match(new RegExp(`^(\\d+)\\t${sink}\\t`, 'm'))?.[1]);
  if (Number.isNaN(target)) throw new Error(`no sink ${sink} in:\n${sinks}`);
  for (let attempt = 0; ; attempt++) {
    const stream = await streamOf(server, pid);
    if (stream?.sink === target) return;
    if (attempt === 3) throw new Error(`the stream of ${pid} stays on sink ${stream?.sink}`);
    await server.pactl('move-sink-input', String(stream!.index), sink);
    try {
      await waitFor('the move', async () => (await streamOf(server, pid))?.sink === target, 3000);
      return;
    } catch {
      // asked again
    }
  }
}

// The server's own figure: the median of a few looks, as its buffer's fill
// swings from one look to the next.
async function serverFigure(
  server: PulseServer,
  pid: number,
  capture = false,
): Promise<ServerStream> {
  const looks: ServerStream[] = [];
  for (let i = 0; i < 7; i++) {
    const s = await streamOf(server, pid, capture);
    if (s) looks.push(s);
    await sleep(300);
  }
  const figure = median(looks.map((s) => s.latencyUsec));
  return { ...looks[looks.length - 1]!, latencyUsec: figure };
}

// The server's figure once ours has met it within 5 ms, or the last one
// looked at after 8 s: on a busy machine both move for a while after a
// stream starts or moves.
async function serverFigureMet(
  server: PulseServer,
  pid: number,
  probe: LatencyProbe,
  capture = false,
): Promise<ServerStream> {
  const deadline = Date.now() + 8000;
  let figure = await serverFigure(server, pid, capture);
  while (Math.abs(probe.last! - figure.latencyUsec) > 5000 && Date.now() < deadline) {
    figure = await serverFigure(server, pid, capture);
  }
  return figure;
}

describe('under PulseAudio', () => {
  let dir: string;
  let server: PulseServer;
  const children: ChildProcess[] = [];
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'zendula-latency-'));
    server = await PulseServer.start(dir, { PATH: process.env.PATH, HOME: dir });
  });
  // A test's streams end with it: one left running would share the graph
  // (and its cycle) with the next test's.
  afterEach(() => {
    for (const child of children.splice(0)) child.kill();
  });
  afterAll(async () => {
    await server?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test('the figure is that of the given process’s stream, within 5 ms of the server’s, and follows it to another sink', async () => {
    const ours = player(60, server.clientEnv);
    const theirs = player(250, server.clientEnv);
    children.push(ours, theirs);
    await waitFor(
      'both streams',
      async () => (await streamOf(server, ours.pid!)) && (await streamOf(server, theirs.pid!)),
      10_000,
    );
    const probe = LatencyProbe.start([ours.pid!], server.clientEnv);
    try {
      await sleep(3000);
      const before = await serverFigureMet(server, ours.pid!, probe);
      expect(before.latencyUsec).toBeGreaterThan(20_000);
      expect(Math.abs(probe.last! - before.latencyUsec)).toBeLessThanOrEqual(5000);
      // Not the other program's stream, which holds far more.
      const other = await serverFigure(server, theirs.pid!);
      expect(Math.abs(probe.last! - other.latencyUsec)).toBeGreaterThan(50_000);

      await server.pactl('load-module', 'module-null-sink', 'sink_name=other');
      const reported = probe.figures.length;
      await moveStream(server, ours.pid!, 'other');
      await waitFor('a figure after the move', () => probe.figures.length > reported, 8000, 20);
      const after = await serverFigureMet(server, ours.pid!, probe);
      expect(after.sink).not.toBe(before.sink);
      expect(Math.abs(probe.last! - after.latencyUsec)).toBeLessThanOrEqual(5000);
    } finally {
      await probe.stop();
    }
  });

  test('the recording figure is that of the given process’s recording stream, within 5 ms of the server’s, and follows it to another source', async () => {
    // PulseAudio tells a recording's latency by its source: what the sink
    // it monitors takes at a time, and nothing while the sink is idle. So
    // the two recordings each hear a sink that plays; what a recording asks
    // for sets how much its monitor takes at a time (by hand: 40 ms asked
    // gave about 10 ms, 400 ms about 40 ms).
    await server.pactl('load-module', 'module-null-sink', 'sink_name=slow');
    const ours = recorder(40, server.clientEnv, 'capture.monitor');
    const theirs = recorder(400, server.clientEnv, 'slow.monitor');
    children.push(
      ours,
      theirs,
      player(300, server.clientEnv),
      player(300, server.clientEnv, 'slow'),
    );
    await waitFor(
      'both recordings',
      async () =>
        (await streamOf(server, ours.pid!, true)) && (await streamOf(server, theirs.pid!, true)),
      10_000,
    );
    const probe = LatencyProbe.start([ours.pid!], server.clientEnv, true);
    try {
      await sleep(3000);
      const before = await serverFigureMet(server, ours.pid!, probe, true);
      expect(before.latencyUsec).toBeGreaterThan(2000);
      expect(Math.abs(probe.last! - before.latencyUsec)).toBeLessThanOrEqual(5000);
      // Not the other program's recording, which waits far longer.
      const other = await serverFigure(server, theirs.pid!, true);
      expect(Math.abs(probe.last! - other.latencyUsec)).toBeGreaterThan(20_000);

      await server.pactl('load-module', 'module-null-sink', 'sink_name=elsewhere');
      children.push(player(300, server.clientEnv, 'elsewhere'));
      const stream = await streamOf(server, ours.pid!, true);
      await server.pactl('move-source-output', String(stream!.index), 'elsewhere.monitor');
      const after = await serverFigureMet(server, ours.pid!, probe, true);
      // The server gives the new source the same figure here, and the probe
      // tells only a changed figure: so this holds the figure to the
      // server's for the stream where it now is, not to a new report.
      expect(after.sink).not.toBe(before.sink);
      expect(Math.abs(probe.last! - after.latencyUsec)).toBeLessThanOrEqual(5000);
    } finally {
      await probe.stop();
    }
  });

  test('without a server the figure is 0, said once', async () => {
    const probe = LatencyProbe.start([process.pid], {
      ...process.env,
      PULSE_SERVER: `unix:${join(dir, 'no-server')}`,
      PIPEWIRE_RUNTIME_DIR: join(dir, 'no-pipewire'),
    });
    try {
      await waitFor('a figure', () => probe.figures.length > 0, 2000, 20);
      await sleep(1000);
      expect(probe.figures).toEqual([0]);
    } finally {
      await probe.stop();
    }
    const recording = LatencyProbe.start(
      [process.pid],
      {
        ...process.env,
        PULSE_SERVER: `unix:${join(dir, 'no-server')}`,
        PIPEWIRE_RUNTIME_DIR: join(dir, 'no-pipewire'),
      },
      true,
    );
    try {
      await waitFor('a recording figure', () => recording.figures.length > 0, 2000, 20);
      await sleep(1000);
      expect(recording.figures).toEqual([0]);
    } finally {
      await recording.stop();
    }
  });
});

// What PipeWire itself says of a stream: what it holds (for a PulseAudio
// client, the pulse server's buffer at the stream's target length; for
// others, the latency its node asks for) and half the cycle its graph runs
// at (from the server's profiler), which the stream waits on average for
// the cycle that takes its samples.
// A recording waits in the pulse server until a fragment (its `fragsize`)
// is full, instead of the target length of what plays.
async function pipewireFigure(
  server: PipeWireServer,
  pid: number,
  dir: string,
  capture = false,
): Promise<number> {
  const held = capture ? 'pulse.attr.fragsize' : 'pulse.attr.tlength';
  const objects = JSON.parse(await server.tool('pw-dump', [])) as {
    type: string;
    info?: {
      props?: Record<string, unknown>;
      params?: { Format?: { format: string; channels: number; rate: number }[] };
    };
  }[];
  const node = objects.find(
    (o) =>
      o.type.endsWith('Node') && String(o.info?.props?.['application.process.id']) === String(pid),
  );
  const props = node?.info?.props ?? {};
  const format = node?.info?.params?.Format?.[0];
  let heldUsec: number;
  if (props[held] !== undefined && format) {
    const bytes = /^(S16|U16)/.test(format.format)
      ? 2
      : /^(S24LE|S24BE|U24)$/.test(format.format)
        ? 3
        : /^(U8|S8)/.test(format.format)
          ? 1
          : 4;
    heldUsec = ((Number(props[held]) / (bytes * format.channels)) * 1e6) / format.rate;
  } else {
    const [samples, rate] = String(props['node.latency']).split('/').map(Number);
    heldUsec = (samples! * 1e6) / rate!;
  }
  return heldUsec + (await server.quantumUsec(dir)) / 2;
}

describe('under PipeWire with its pulse server and session manager', () => {
  let dir: string;
  let server: PipeWireServer;
  const children: ChildProcess[] = [];
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), 'zendula-latency-'));
    server = await PipeWireServer.start(dir, { PATH: process.env.PATH, HOME: dir });
  });
  // A test's streams end with it: one left running would share the graph
  // (and its cycle) with the next test's.
  afterEach(() => {
    for (const child of children.splice(0)) child.kill();
  });
  afterAll(async () => {
    await server?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test('the figure comes from what the stream holds and half the graph’s cycle, within 5 ms, and follows a move', async () => {
    // Asking for a long buffer, so that the graph runs at its full cycle.
    const ours = player(200, server.clientEnv);
    children.push(ours);
    await waitFor('the stream', () => streamOf(server, ours.pid!), 10_000);
    // The pulse server itself reports nothing of the latency here.
    expect((await streamOf(server, ours.pid!))!.latencyUsec).toBe(0);
    const probe = LatencyProbe.start([ours.pid!], { ...process.env, ...server.clientEnv });
    try {
      await sleep(2000);
      const before = await pipewireFigure(server, ours.pid!, dir);
      expect(before).toBeGreaterThan(10_000);
      expect(Math.abs(probe.last! - before)).toBeLessThanOrEqual(5000);

      // A device that runs its graph at a sixteenth of the cycle.
      await server.pactl(
        'load-module',
        'module-null-sink',
        'sink_name=other',
        'sink_properties=node.latency=64/48000',
      );
      const reported = probe.figures.length;
      await moveStream(server, ours.pid!, 'other');
      // The new links, then the next look (every half second) and the graph's new cycle.
      await waitFor('a figure after the move', () => probe.figures.length > reported, 10_000, 20);
      await sleep(1500);
      const after = await pipewireFigure(server, ours.pid!, dir);
      // Further than the tolerance, so that only a figure that followed agrees.
      expect(Math.abs(after - before)).toBeGreaterThan(5000);
      expect(Math.abs(probe.last! - after)).toBeLessThanOrEqual(5000);
    } finally {
      await probe.stop();
    }
  });

  test('the recording figure comes from the fragment the pulse server fills and half the graph’s cycle, within 5 ms, and follows a move', async () => {
    const ours = recorder(200, server.clientEnv, '@DEFAULT_MONITOR@');
    children.push(ours);
    await waitFor('the recording', () => streamOf(server, ours.pid!, true), 10_000);
    const probe = LatencyProbe.start([ours.pid!], { ...process.env, ...server.clientEnv }, true);
    try {
      await sleep(2000);
      const before = await pipewireFigure(server, ours.pid!, dir, true);
      expect(before).toBeGreaterThan(10_000);
      expect(Math.abs(probe.last! - before)).toBeLessThanOrEqual(5000);

      // A device that runs its graph at a sixteenth of the cycle.
      await server.pactl(
        'load-module',
        'module-null-sink',
        'sink_name=quick',
        'sink_properties=node.latency=64/48000',
      );
      const reported = probe.figures.length;
      const stream = await streamOf(server, ours.pid!, true);
      await server.pactl('move-source-output', String(stream!.index), 'quick.monitor');
      await waitFor('a figure after the move', () => probe.figures.length > reported, 10_000, 20);
      await sleep(1500);
      const after = await pipewireFigure(server, ours.pid!, dir, true);
      expect(Math.abs(after - before)).toBeGreaterThan(5000);
      expect(Math.abs(probe.last! - after)).toBeLessThanOrEqual(5000);
    } finally {
      await probe.stop();
    }
  });
});
