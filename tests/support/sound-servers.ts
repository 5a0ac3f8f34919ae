// The sound servers the whole-app tests run the program under, and a fresh
// desktop session with its own server for every test of a block.
import { afterEach, beforeEach } from 'vitest';
import { DesktopSession } from './desktop';
import { PipeWireServer } from './pipewire';
import { PulseServer } from './pulse';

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
