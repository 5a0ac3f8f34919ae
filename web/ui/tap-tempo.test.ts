import { expect, test } from 'vitest';
import { TapTempo } from './tap-tempo';

// Each case: tap times in ms and what each tap gives.
test.each([
  ['three steady taps give the tempo at the third', [0, 500, 1000], [null, null, 120]],
  [
    'a tap 2.5 s old is dropped; the series refines from the kept taps',
    [0, 1300, 2600, 3100],
    [null, null, null, 67],
  ],
  ['every further tap refines the tempo', [0, 500, 1000, 1400], [null, null, 120, 129]],
  [
    'a pause of 2.5 s starts a new series',
    [0, 500, 1000, 3500, 4000, 4600],
    [null, null, 120, null, null, 109],
  ],
  ['taps too close for 300 BPM are ignored', [0, 100, 200, 300], [null, null, null, null]],
])('%s', (_, times, expected) => {
  const taps = new TapTempo();
  expect(times.map((t) => taps.tap(t))).toEqual(expected);
});
