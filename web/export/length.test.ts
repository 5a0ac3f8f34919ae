import { describe, expect, test } from 'vitest';
import { formatForName } from './formats';
import { exportEnd, parseLength } from './length';

describe('how long an export runs', () => {
  test.each([
    ['bars', '8', { unit: 'bars', bars: 8 }],
    ['bars', ' 1 ', { unit: 'bars', bars: 1 }],
    ['bars', '0', null],
    ['bars', '2.5', null],
    ['bars', '-3', null],
    ['minutes', '2,5', { unit: 'minutes', minutes: 2.5 }],
    ['minutes', '60', { unit: 'minutes', minutes: 60 }],
    ['minutes', '60.5', null],
    ['minutes', '0', null],
    ['minutes', '1e3', null],
    ['minutes', '', null],
    ['hours', '1', null],
  ])('%s “%s”', (unit, value, expected) => {
    expect(parseLength(unit, value)).toEqual(expected);
  });

  test('ends on the lead’s bar line after the last bar, or on the minute, never past an hour', () => {
    const beats = (n: number) => 2 + n * 0.5;
    expect(exportEnd({ unit: 'bars', bars: 8 }, 2, 4, beats)).toBe(18);
    expect(exportEnd({ unit: 'bars', bars: 8 }, 2, 3, beats)).toBe(14);
    expect(exportEnd({ unit: 'bars', bars: 8 }, 2, 4, () => null)).toBeNull();
    expect(exportEnd({ unit: 'bars', bars: 9000 }, 2, 4, beats)).toBe(3602);
    expect(exportEnd({ unit: 'minutes', minutes: 1.5 }, 2, 4, () => null)).toBe(92);
    // A routine's where it ended, once it has; an hour at most.
    expect(exportEnd({ unit: 'whole' }, 2, 4, beats)).toBeNull();
    expect(exportEnd({ unit: 'whole' }, 2, 4, beats, 75.5)).toBe(75.5);
    expect(exportEnd({ unit: 'whole' }, 2, 4, beats, 4000)).toBe(3602);
  });
});

describe('the format a file name asks for', () => {
  test.each([
    ['click.wav', 'wav'],
    ['/home/me/Click.FLAC', 'flac'],
    ['a.b.ogg', 'ogg'],
    ['take.opus', 'opus'],
    ['Take.MID', 'mid'],
    ['take.mp3', null],
    ['wav', null],
    ['.wav', null],
    ['/music.wav/take', null],
  ])('%s', (name, ext) => {
    expect(formatForName(name)?.ext ?? null).toBe(ext);
  });
});
