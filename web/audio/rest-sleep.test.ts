import { describe, expect, test } from 'vitest';
import { MAX_RING } from './click';
import { MATERIALS } from './materials';
import { REST_DELAY, ringLength, sleepAt } from './rest-sleep';

describe('sleepAt', () => {
  test.each([
    // While anything is to sound, the device stays awake, however long ago it went quiet.
    { case: 'sounding', silent: false, silentSince: 0, ringsUntil: 0, at: null },
    // A stage that falls silent sleeps a few seconds later.
    { case: 'silent, rung out', silent: true, silentSince: 10, ringsUntil: 9, at: 10 + REST_DELAY },
    // A long ring is never cut: the device sleeps when it has ended.
    { case: 'silent, still ringing', silent: true, silentSince: 10, ringsUntil: 17, at: 17 },
    // Never having sounded counts from when it went silent (the start, a wake).
    { case: 'fresh start', silent: true, silentSince: 0, ringsUntil: 0, at: REST_DELAY },
  ])('$case', ({ silent, silentSince, ringsUntil, at }) => {
    expect(sleepAt({ silent, silentSince, ringsUntil })).toBe(at);
  });
});

describe('ringLength', () => {
  test('a note sounds for its ring, or its longest partial when that is longer', () => {
    for (let m = 0; m < MATERIALS.length; m++) {
      const longest = Math.max(...MATERIALS[m]!.partials.map((p) => p.decay));
      expect(ringLength(m, 0.25)).toBeCloseTo(Math.max(0.25, longest) + 0.05, 9);
      expect(ringLength(m, MAX_RING)).toBeCloseTo(Math.max(MAX_RING, longest) + 0.05, 9);
    }
  });

  test('the longest ring still lets the device sleep within ten seconds of the last beat', () => {
    const longest = Math.max(...MATERIALS.map((_, m) => ringLength(m, MAX_RING)));
    const lastBeat = 100;
    const at = sleepAt({ silent: true, silentSince: lastBeat, ringsUntil: lastBeat + longest });
    expect(at! - lastBeat).toBeLessThan(8);
  });
});
