// A private desktop with a PulseAudio null sink to record from, as the app's
// sound tests use it: started afresh for every test, or once for the tests
// of a file or a describe block that can share it.
import { afterAll, afterEach, beforeAll, beforeEach } from 'vitest';
import { DesktopSession, sleep, waitFor, type SessionOptions } from './desktop';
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

/** Where the clicks of a recording start, roughly: rises above the quiet between beats. */
export const heardClicks = (samples: ArrayLike<number>): number[] =>
  coarseOnsets(samples, 1500, 4000);

/** Waits until the recording in `file` holds a click: the app has begun to sound. */
export async function waitForClick(file: string, what = 'the first click'): Promise<void> {
  await waitFor(what, () => heardClicks(readCapture(file)).length > 0, 60_000, 250);
}

/**
 * The moment now on the recording's own clock, as a sample index: how much
 * it holds. The null sink runs on in silence, so this keeps time with the
 * clicks a recording of it holds.
 */
export const recordedSoFar = (file: string): number => readCapture(file).length;

/**
 * Waits until the recording in `file` holds `count` clicks from sample
 * `from` on, or `timeoutMs` has passed, and returns the clicks heard from
 * there: fewer than asked for is the test's to report, with what was heard.
 */
export async function clicksFrom(
  file: string,
  from: number,
  count: number,
  timeoutMs: number,
): Promise<number[]> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const clicks = heardClicks(readCapture(file)).filter((o) => o >= from);
    if (clicks.length >= count || Date.now() > deadline) return clicks;
    await sleep(250);
  }
}

/** A stored scene of one playing Organ ball on A4 (a long, even tone whose clicks are easy to find). */
export const organScene = (bpm = 120): string =>
  JSON.stringify([{ x: 0.5, length: 0.3, material: 5, note: 14, bpm, seq: 1, playing: true }]);

/** Waits until the app has measured and stored a round trip, and returns it (ms). */
export async function storedRoundTrip(
  session: DesktopSession,
  what = 'the round trip stored',
): Promise<number> {
  return waitFor(
    what,
    async () => {
      const listen = JSON.parse(
        (await session.localStorage()).get('metronome.listen.v1') ?? 'null',
      );
      return typeof listen?.roundTripMs === 'number' ? (listen.roundTripMs as number) : false;
    },
    30_000,
    250,
  );
}
