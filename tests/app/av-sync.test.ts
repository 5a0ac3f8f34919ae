// The real app, watched and heard from outside on one clock: the ball turns
// at the end of its swing when its click arrives from the sound server,
// under PulseAudio and under PipeWire, and the picture delay moves the
// picture by what it says.
import { describe, expect, test } from 'vitest';
import { sleep } from '../support/desktop';
import { AV_SCENE, measureOffsets } from '../support/av-sync';
import { SOUND_SERVERS, useServerSession } from '../support/sound-servers';

const SECONDS = 20;

// A timing measured from outside on a shared machine: a burst of load can
// push one run past the spread it allows, so a failed run is measured once
// more. An offset that is truly wrong fails both. Under PipeWire a run
// may also fail for a reason of the platform's: now and then (about one run
// in fifty here) the stream's buffer settles 20 to 30 ms shorter after a
// stall of the sound, and PipeWire's pulse server, which reports no buffer
// for its streams, does not tell the host.
const MEASURED = { retry: 1 };

describe.each(SOUND_SERVERS)('under %s', (_name, startServer) => {
  const live = useServerSession(startServer);

  // Plays the measurement's scene with `stored` added, and watches it.
  async function offsetsWith(stored: Record<string, string> = {}) {
    await live.session.seedLocalStorage({ 'metronome.scene.v1': AV_SCENE, ...stored });
    live.session.launch([], live.server.clientEnv);
    const id = await live.session.waitForWindow();
    // The first beats of a sound device that has just opened may settle.
    await sleep(5000);
    const box = await live.session.geometry(id);
    const found = await measureOffsets(
      { ...live.session.env, ...live.server.clientEnv },
      box,
      SECONDS,
    );
    // Each turn at the end of a swing is met by its click, and most turns
    // come where the sound runs steadily.
    expect(found.offsets.length + found.afterSkip).toBeGreaterThanOrEqual(SECONDS - 3);
    expect(found.offsets.length).toBeGreaterThanOrEqual(SECONDS / 2);
    return found;
  }

  test(
    'the swing ends when its click is heard: |median| ≤ 10 ms, spread ≤ 4 ms',
    MEASURED,
    async () => {
      const { median, spread, far, offsets, afterSkip } = await offsetsWith();
      console.log(
        `offsets (ms): ${offsets.map((x) => x.toFixed(1)).join(' ')}; ${afterSkip} after a skip of the sound`,
      );
      expect(Math.abs(median)).toBeLessThanOrEqual(10);
      expect(spread).toBeLessThanOrEqual(4);
      // A frame held up by the machine may throw one turn far off; no more.
      expect(far).toBeLessThanOrEqual(1);
    },
  );

  test(
    'with a picture delay of +100 ms the picture comes 100 ± 10 ms after the click',
    MEASURED,
    async () => {
      const { median } = await offsetsWith({ 'metronome.avoffset.v1': '100' });
      expect(median).toBeGreaterThanOrEqual(90);
      expect(median).toBeLessThanOrEqual(110);
    },
  );
});
