import { afterEach, describe, expect, test } from 'vitest';
import { setLanguage } from '../texts/i18n';
import {
  addedWords,
  ballWords,
  everyTempoWords,
  practiceWords,
  removedWords,
} from './announcements';

afterEach(() => setLanguage('en'));

const BALL = { number: 2, bpm: 120, toneIndex: 13, material: 5 };

describe('what the live region says, in both languages', () => {
  test.each([
    ['en', 'a ball', () => ballWords(BALL, false), 'Ball 2: 120 BPM, G4, Organ'],
    ['es', 'a ball', () => ballWords(BALL, false), 'Bola 2: 120 BPM, Sol4, Órgano'],
    // In musical mode the tempo is named as in the ball info.
    [
      'en',
      'a ball in musical mode',
      () => ballWords(BALL, true),
      'Ball 2: 120 Allegretto, G4, Organ',
    ],
    // A tempo stored with a fraction is said as it is shown, to a tenth.
    [
      'en',
      'a stored fractional tempo',
      () => ballWords({ ...BALL, bpm: 119.64 }, false),
      'Ball 2: 119.6 BPM, G4, Organ',
    ],
    ['en', 'a ball added', () => addedWords(BALL, false), 'Ball 2 added: 120 BPM, G4, Organ'],
    ['es', 'a ball added', () => addedWords(BALL, false), 'Bola 2 añadida: 120 BPM, Sol4, Órgano'],
    [
      'en',
      'the last ball removed',
      () => removedWords(0, null, false),
      'Ball removed; 0 on the stage',
    ],
    [
      'es',
      'a ball removed, its neighbour selected',
      () => removedWords(3, BALL, false),
      'Bola quitada; 3 en el escenario. Bola 2: 120 BPM, Sol4, Órgano',
    ],
    [
      'es',
      'a tempo for every ball',
      () => everyTempoWords(60, true),
      'Todas las bolas: 60 Larghetto',
    ],
    // A ball at rest that was never given a tempo is not said to be at 1 BPM.
    [
      'en',
      'a ball added with no tempo',
      () => addedWords({ ...BALL, bpm: 1, noTempo: true }, false),
      'Ball 2 added: no tempo, G4, Organ',
    ],
    [
      'es',
      'a ball with no tempo',
      () => ballWords({ ...BALL, bpm: 1, noTempo: true }, true),
      'Bola 2: sin tempo, Sol4, Órgano',
    ],
    // The practice key names what it switched, not just on or off.
    [
      'en',
      'the practice key switching both off',
      () => practiceWords({ on: false, switched: { trainer: true, silence: true } }),
      'Practice off: tempo trainer and silent bars',
    ],
    [
      'es',
      'the practice key switching the silent bars on',
      () => practiceWords({ on: true, switched: { trainer: false, silence: true } }),
      'Práctica activada: compases en silencio',
    ],
    [
      'en',
      'the practice key switching the trainer on',
      () => practiceWords({ on: true, switched: { trainer: true, silence: false } }),
      'Practice on: tempo trainer',
    ],
  ] as const)('%s: %s', (code, _, say, expected) => {
    setLanguage(code);
    expect(say()).toBe(expected);
  });
});
