import { afterEach, describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { useStorage } from '../storage/store';
import { ballInfoLine, ballInfoText } from './ball-info';
import { setLanguage } from '../texts/i18n';

useStorage(new MemoryStorage());
afterEach(() => {
  setLanguage('en');
});

const BELL_C4 = { bpm: 120, toneIndex: 10, material: 1, voicing: 0 };
const ORGAN_G4_MAJOR = { bpm: 60, toneIndex: 13, material: 5, voicing: 3 };

describe('ball info lines', () => {
  test.each([
    ['first ball, Bell at 120 on C4', 0, BELL_C4, false, ' 1 120 BPM C4   Bell'],
    [
      'tenth ball, Organ Major in musical mode',
      9,
      ORGAN_G4_MAJOR,
      true,
      '10  60 Larghetto G4   Organ Major',
    ],
    [
      'a tempo within a twentieth of a whole number is shown whole',
      1,
      { ...BELL_C4, bpm: 7.96 },
      false,
      ' 2   8 BPM C4   Bell',
    ],
    [
      'a stored fractional tempo is shown to a tenth, as it plays',
      1,
      { ...BELL_C4, bpm: 7.5 },
      false,
      ' 2 7.5 BPM C4   Bell',
    ],
    [
      'a long note name fills its column',
      11,
      { bpm: 300, toneIndex: 25, material: 11, voicing: 5 },
      false,
      '12 300 BPM C7   Gong Sus4',
    ],
    // The name belongs to the nearest whole tempo: 119.6 is an Allegretto.
    [
      'musical name of a fractional tempo',
      0,
      { ...BELL_C4, bpm: 119.6 },
      true,
      ' 1 119.6 Allegretto C4   Bell',
    ],
  ])('%s', (_, index, ball, musical, line) => {
    expect(ballInfoLine(index, ball, musical)).toBe(line);
  });

  test('Spanish names keep the columns', () => {
    setLanguage('es');
    expect(ballInfoLine(0, { bpm: 90, toneIndex: 8, material: 4, voicing: 1 }, false)).toBe(
      ' 1  90 BPM Sol3 Campana grave Octava',
    );
  });

  test('one line per ball, numbered in order', () => {
    expect(ballInfoText([BELL_C4, ORGAN_G4_MAJOR], false)).toBe(
      ' 1 120 BPM C4   Bell\n 2  60 BPM G4   Organ Major',
    );
    expect(ballInfoText([], false)).toBe('');
  });
});

describe('a ball with no tempo', () => {
  const RESTING = { ...BELL_C4, bpm: 1, noTempo: true };
  test.each([
    // The dash stands in the tempo's column and the unit's stays blank, so
    // the note and the instrument line up with the lines above and below.
    ['English', 'en', false, ' 3   —     C4   Bell'],
    ['musical mode: no tempo name either', 'en', true, ' 3   — C4   Bell'],
    ['Spanish', 'es', false, ' 3   —     Do4  Campana'],
  ] as const)('%s', (_, code, musical, line) => {
    setLanguage(code);
    expect(ballInfoLine(2, RESTING, musical)).toBe(line);
    expect(ballInfoLine(2, BELL_C4, false).indexOf('C4')).toBe(
      ballInfoLine(2, RESTING, false).indexOf('C4'),
    );
  });
});
