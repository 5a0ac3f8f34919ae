// The sound servers the whole-app tests run the program under, and a fresh
// desktop session with its own server for every test of a block.
import type { ChildProcess } from 'node:child_process';
import { afterEach, beforeEach } from 'vitest';
import { DesktopSession, succeeds, waitFor } from './desktop';
import { PipeWireServer } from './pipewire';
import { PulseServer, readCapture, spawnRecorder } from './pulse';

export type SoundServer = PulseServer | PipeWireServer;
export type StartServer = (dir: string, env: NodeJS.ProcessEnv) => Promise<SoundServer>;

export const PULSEAUDIO: [string, StartServer] = [
  'PulseAudio',
  (dir, env) => PulseServer.start(dir, env),
];
export const PIPEWIRE: [string, StartServer] = [
  'PipeWire',
  (dir, env) => PipeWireServer.start(dir, env),
];
export const SOUND_SERVERS = [PULSEAUDIO, PIPEWIRE];

/** The session and server of the running test, made before it and stopped after it. */
export function useServerSession(start: StartServer): {
  session: DesktopSession;
  server: SoundServer;
} {
  const live = {} as { session: DesktopSession; server: SoundServer };
  beforeEach(async () => {
    live.session = await DesktopSession.start();
    live.server = await start(live.session.home, live.session.env);
  });
  afterEach(async () => {
    await live.session?.stop();
    await live.server?.stop();
  });
  return live;
}

/** The index of the source `name` on `server`, once it is there. */
export async function sourceIndex(server: SoundServer, name: string): Promise<number | undefined> {
  const sources = await server.pactl('list', 'short', 'sources');
  const index = sources.match(new RegExp(`^(\\d+)\\t${name}\\t`, 'm'))?.[1];
  return index === undefined ? undefined : Number(index);
}

/** How many streams record the source `name`. */
export async function recordingsOf(server: SoundServer, name: string): Promise<number> {
  const index = await sourceIndex(server, name);
  const outputs = await server.pactl('list', 'short', 'source-outputs');
  return outputs.split('\n').filter((line) => Number(line.split('\t')[1]) === index).length;
}

/** A source `name` that hears `master` (a sink's monitor), once it is there. */
export async function remappedSource(
  server: SoundServer,
  master: string,
  name: string,
): Promise<void> {
  await server.pactl(
    'load-module',
    'module-remap-source',
    `master=${master}`,
    `source_name=${name}`,
  );
  await waitFor(`the source ${name}`, () => sourceIndex(server, name), 10_000);
}

/**
 * A microphone that hears the null sink as one across the room hears the
 * speakers (the default source `microphone`, remapped from the sink's
 * monitor), and a recorder of the monitor into `file`, as 16-bit mono,
 * started now and stopped by the caller.
 *
 * The recorder asks for a low latency, which PulseAudio's null sink then
 * runs at from the start, as a sound card's does. With only the app's
 * streams and a 20 ms recorder it starts on blocks of most of a second
 * (the host saw 762, 261, then 60 ms for the app's stream), and while they
 * shrink the way back grows by some 8 ms a second.
 */
export async function hearingMicrophone(
  server: SoundServer,
  file: string,
  env: NodeJS.ProcessEnv,
): Promise<ChildProcess> {
  await remappedSource(server, 'capture.monitor', 'microphone');
  await server.pactl('set-default-source', 'microphone');
  return spawnRecorder({ ...env, ...server.clientEnv }, 'capture.monitor', file, { latencyMs: 4 });
}

/**
 * Two sinks' monitors side by side on one clock, to the sample: `left` and
 * `right` linked port to port into the two channels of a null sink of its
 * own, recorded into `file` as one stream, from now until the recorder is
 * stopped. PipeWire only, for its port links.
 */
export async function sinksSideBySide(
  server: PipeWireServer,
  left: string,
  right: string,
  file: string,
  env: NodeJS.ProcessEnv,
): Promise<{ recorder: ChildProcess; channel(k: 0 | 1): Int16Array }> {
  await server.pactl('load-module', 'module-null-sink', 'sink_name=probe');
  for (const [from, to] of [
    [`${left}:monitor_FL`, 'probe:playback_FL'],
    [`${right}:monitor_FL`, 'probe:playback_FR'],
  ]) {
    await waitFor(
      `${from} linked to ${to}`,
      () => succeeds(server.tool('pw-link', [from!, to!])),
      10_000,
    );
  }
  const recorder = spawnRecorder({ ...env, ...server.clientEnv }, 'probe.monitor', file, {
    channels: 2,
    latencyMs: 4,
  });
  const channel = (k: 0 | 1): Int16Array => {
    const both = readCapture(file);
    return Int16Array.from({ length: both.length >> 1 }, (_, i) => both[2 * i + k]!);
  };
  return { recorder, channel };
}
