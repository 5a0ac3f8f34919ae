// A private desktop with a PulseAudio null sink to record from, as the app's
// sound tests use it: started afresh for every test, or once for the tests
// of a file or a describe block that can share it.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { DesktopSession, waitFor, type SessionOptions } from './desktop';
import { coarseOnsets } from './onsets';
import { PulseServer, readCapture } from './pulse';

export interface SoundDesktop {
  readonly session: DesktopSession;
  readonly pulse: PulseServer;
}

export function useSoundDesktop(
  per: 'test' | 'all' = 'test',
  options: SessionOptions = {},
): SoundDesktop {
  let session: DesktopSession | undefined;
  let pulse: PulseServer | undefined;
  const [before, after] = per === 'test' ? [beforeEach, afterEach] : [beforeAll, afterAll];
  before(async () => {
    session = await DesktopSession.start(options);
    pulse = await PulseServer.start(session.home, session.env);
  });
  after(async () => {
    await session?.stop();
    await pulse?.stop();
  });
  return {
    get session() {
      return session!;
    },
    get pulse() {
      return pulse!;
    },
  };
}

/** Waits until the recording in `file` holds a click: the app has begun to sound. */
export async function waitForClick(file: string, what = 'the first click'): Promise<void> {
  await waitFor(what, () => coarseOnsets(readCapture(file), 1500, 4000).length > 0, 60_000, 250);
}

/** A stored scene of one playing Organ ball on A4 (a long, even tone whose clicks are easy to find). */
export const organScene = (bpm = 120): string =>
  JSON.stringify([{ x: 0.5, length: 0.3, material: 5, note: 14, bpm, seq: 1, playing: true }]);
