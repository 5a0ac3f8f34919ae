// The sound servers the whole-app tests run the program under, and a fresh
// desktop session with its own server for every test of a block.
import type { ChildProcess } from 'node:child_process';
import { afterEach, beforeEach } from 'vitest';
import { DesktopSession, waitFor } from './desktop';
import { PipeWireServer } from './pipewire';
import { PulseServer, spawnRecorder } from './pulse';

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
