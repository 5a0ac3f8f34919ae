// How long the sample and glass voices ring at slow, middle and fast
// tempos, measured on the rendered sound.
import { describe, expect, test } from 'vitest';
import { SAMPLE_MAP } from '../../web/audio/recordings/sample-map';
import { MASTER, QUIET, RATE, WINDOW, hannMean, useAudioSite } from './audio-support';

const shared = useAudioSite(true);

const START = 0.05;

describe('glass', () => {
  test.each([
    // BPM, seconds of ring (the fade to the quiet level)
    [10, 2.2],
    [60, 2.2],
    [100, 1.32],
    [300, 0.6],
  ])('at %i BPM it rings %f s', async (bpm, length) => {
    // Levels of the octave partial (no other partial beats against it) over
    // the 25 ms before the middle of the fade and before its end.
    const middle = START + 0.02 + (length - 0.02) / 2 + WINDOW / RATE / 2;
    const ends = [middle, START + length];
    const found = await shared.page.evaluate(
      async ({ beat, ends, width }) => {
        const { audio: A } = (window as any).mods;
        const { data } = await A.renderBeat(beat);
        return {
          end: A.lastSound(data),
          levels: ends.map((e: number) =>
            A.amplitudeAt(data, 880, Math.round(e * A.RATE) - width, width),
          ),
        };
      },
      {
        beat: { bpm, material: 2, fundamental: 440, seconds: 2.5, start: START },
        ends,
        width: WINDOW,
      },
    );
    // Loud (the beat is accented): the octave partial peaks at 0.5 × 0.12.
    const peak = 0.5 * 0.12;
    const envelope = (t: number) =>
      MASTER * peak * (QUIET / peak) ** ((t - START - 0.02) / (length - 0.02));
    ends.forEach((e, i) => {
      const expected = hannMean((t) => envelope(e - WINDOW / RATE + t), WINDOW);
      expect(found.levels[i] / expected).toBeCloseTo(1, 1);
    });
    // The oscillators stop 50 ms after the fade has reached the quiet level.
    expect(found.end - START).toBeCloseTo(length + 0.05, 3);
  });
});

describe('sample', () => {
  // A Gong below the root of its lowest zone: the recording, slowed down,
  // lasts longer than the longest ring, and no strike is added.
  const fundamental = 55;
  const rate = fundamental / SAMPLE_MAP[11]![0]!.root;

  test.each([
    // BPM, ring length clamp(beat × 2.2, 0.25, 7)
    [10, 7],
    [60, 2.2],
    [300, 0.44],
  ])('at %i BPM it rings %f s', async (bpm, decay) => {
    const hold = Math.max(0.01, decay * 0.25);
    const at = [START + hold / 2, START + hold + (decay - hold) / 2, START + decay - 0.002];
    const found = await shared.page.evaluate(
      async ({ beat, rate, at }) => {
        const { audio: A } = (window as any).mods;
        const { data, buffer } = await A.renderBeat(beat);
        // The bare recording at the same speed and start, for the ratio.
        const ctx = new OfflineAudioContext(1, data.length, A.RATE);
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        source.playbackRate.value = rate;
        source.connect(ctx.destination);
        source.start(beat.start);
        const bare = await A.render(ctx);
        return {
          gains: at.map((t: number) => A.gainAt(data, bare, t)),
          end: A.lastSound(data),
          bareEnd: A.lastSound(bare),
        };
      },
      {
        beat: { bpm, material: 11, fundamental, seconds: decay + 0.3, start: START },
        rate,
        at,
      },
    );
    // Loud: held at 0.95, then an exponential fall to the quiet level.
    const gain = (t: number) =>
      MASTER *
      (t < START + hold ? 0.95 : 0.95 * (QUIET / 0.95) ** ((t - START - hold) / (decay - hold)));
    at.forEach((t, i) => expect(found.gains[i] / gain(t)).toBeCloseTo(1, 2));
    // The recording would go on; the voice stops 50 ms after the fade.
    expect(found.bareEnd).toBeGreaterThan(START + decay + 0.1);
    expect(found.end - START).toBeCloseTo(decay + 0.05, 3);
  });
});
