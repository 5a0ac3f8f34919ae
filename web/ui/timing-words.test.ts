import { afterEach, describe, expect, test } from 'vitest';
import type { Hit } from '../listen/hit';
import { TimingTally } from '../listen/timing-stats';
import { setLanguage } from '../texts/i18n';
import { markPlace, STRIP_RANGE } from './timing-strip';
import { offWords, timingLines, timingSummary } from './timing-words';

afterEach(() => setLanguage('en'));

const hit = (time: number, deviation: number, silent = false): Hit => ({
  time,
  ball: 1,
  deviation,
  silent,
});

describe('how a strike is told', () => {
  test.each([
    ['en', 0.012, '12 ms late'],
    ['en', -0.008, '8 ms early'],
    ['en', 0.0002, 'on the beat'],
    ['es', 0.012, '12 ms tarde'],
    ['es', -0.008, '8 ms antes'],
    ['es', 0, 'a tiempo'],
  ] as const)('%s: %s s is "%s"', (language, deviation, words) => {
    setLanguage(language);
    expect(offWords(deviation)).toBe(words);
  });

  test.each([
    [0, 0.5],
    [-STRIP_RANGE, 0],
    [STRIP_RANGE / 2, 0.75],
    [-1, 0],
    [1, 1],
  ])('a strike %s s off sits at %s across the strip', (deviation, place) => {
    expect(markPlace(deviation)).toBeCloseTo(place, 12);
  });
});

describe('the figures read out on request', () => {
  test('none before a strike; then the last, the recent mean and spread, the trend, after a silence', () => {
    const tally = new TimingTally();
    expect(timingSummary(tally)).toBe('No strikes heard yet.');
    tally.add(hit(100, 0.012));
    expect(timingLines(tally)).toEqual(['Last strike: 12 ms late']);
    // Strikes 10 ms early every half second for 20 s, two of them in a silence.
    for (let i = 1; i <= 40; i++) tally.add(hit(100 + i / 2, -0.01, i === 20 || i === 21));
    expect(timingSummary(tally)).toBe(
      'Last strike: 10 ms early. Last 16: mean 10 ms early, spread 0 ms. ' +
        'Last minute: steady. After the silence: 10 ms early.',
    );
    setLanguage('es');
    expect(timingSummary(tally)).toBe(
      'Último golpe: 10 ms antes. Últimos 16: media 10 ms antes, dispersión 0 ms. ' +
        'Último minuto: estable. Tras el silencio: 10 ms antes.',
    );
  });
});
