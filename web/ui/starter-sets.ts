// The built-in scenes offered in the Sets tab, in the order they are listed.
// A set fixes each ball's tempo, instrument and optionally tone, entry offset
// and chord; where the balls hang is worked out when the set opens.
import type { TextKey } from '../texts/i18n';

export interface SetBall {
  x: number; // nominal position; opening re-spaces the balls by tone
  bpm: number;
  material: number;
  note?: number; // fixed tone index; absent: the tone follows the thread
  offset?: number; // entry offset as a fraction of a beat
  voicing?: number; // chord; absent: the chord chosen for new balls
}

export interface StarterSet {
  id: string;
  nameKey: TextKey;
  balls: readonly SetBall[];
}

const WOOD = 0;
const BELL = 1;
const DEEP_BELL = 4;
const ORGAN = 5;
const STRINGS = 7;
const MAJOR = 3;
const MINOR = 4;

// Twinkle's seven balls share one slow tempo and enter a seventh of a beat
// apart, so they ring one after another as the phrase C C G G A A G.
const TWINKLE_BPM = 34.29;

export const STARTER_SETS: readonly StarterSet[] = Object.freeze([
  { id: 'metro60', nameKey: 'setMetro60', balls: [{ x: 0.5, bpm: 60, material: BELL }] },
  { id: 'metro90', nameKey: 'setMetro90', balls: [{ x: 0.5, bpm: 90, material: BELL }] },
  { id: 'metro120', nameKey: 'setMetro120', balls: [{ x: 0.5, bpm: 120, material: BELL }] },
  { id: 'metro160', nameKey: 'setMetro160', balls: [{ x: 0.5, bpm: 160, material: BELL }] },
  {
    id: 'blagovest',
    nameKey: 'setBlagovest',
    balls: [{ x: 0.5, bpm: 28, material: DEEP_BELL, note: 5 }],
  },
  {
    id: 'dvuzvon',
    nameKey: 'setDvuzvon',
    balls: [
      { x: 0.42, bpm: 60, material: BELL, note: 8 },
      { x: 0.58, bpm: 84, material: BELL, note: 15, offset: 0.5 },
    ],
  },
  {
    id: 'trezvon',
    nameKey: 'setTrezvon',
    balls: [
      { x: 0.22, bpm: 168, material: BELL, note: 15 },
      { x: 0.4, bpm: 192, material: BELL, note: 17, offset: 0.3 },
      { x: 0.58, bpm: 216, material: BELL, note: 18, offset: 0.6 },
      { x: 0.76, bpm: 240, material: BELL, note: 20, offset: 0.15 },
      { x: 0.9, bpm: 144, material: BELL, note: 18, offset: 0.8 },
    ],
  },
  {
    id: 'perezvon',
    nameKey: 'setPerezvon',
    balls: [
      { x: 0.5, bpm: 40, material: DEEP_BELL, note: 5 },
      { x: 0.2, bpm: 176, material: BELL, note: 15, offset: 0 },
      { x: 0.38, bpm: 196, material: BELL, note: 17, offset: 0.33 },
      { x: 0.62, bpm: 212, material: BELL, note: 18, offset: 0.66 },
      { x: 0.78, bpm: 228, material: BELL, note: 20, offset: 0.15 },
    ],
  },
  {
    id: 'greek',
    nameKey: 'setGreek',
    balls: [
      { x: 0.32, bpm: 90, material: WOOD, note: 15 },
      { x: 0.5, bpm: 120, material: WOOD, note: 17, offset: 0.5 },
      { x: 0.68, bpm: 150, material: WOOD, note: 18, offset: 0.25 },
    ],
  },
  {
    id: 'organ',
    nameKey: 'setOrgan',
    balls: [{ x: 0.5, bpm: 60, material: ORGAN, note: 10, voicing: MAJOR }],
  },
  {
    id: 'strings',
    nameKey: 'setStrings',
    balls: [{ x: 0.5, bpm: 72, material: STRINGS, note: 10, voicing: MINOR }],
  },
  {
    id: 'twinkle',
    nameKey: 'setTwinkle',
    balls: [
      { x: 0.125, bpm: TWINKLE_BPM, material: BELL, note: 10, offset: 0 },
      { x: 0.25, bpm: TWINKLE_BPM, material: BELL, note: 10, offset: 0.142857 },
      { x: 0.375, bpm: TWINKLE_BPM, material: BELL, note: 13, offset: 0.285714 },
      { x: 0.5, bpm: TWINKLE_BPM, material: BELL, note: 13, offset: 0.428571 },
      { x: 0.625, bpm: TWINKLE_BPM, material: BELL, note: 14, offset: 0.571429 },
      { x: 0.75, bpm: TWINKLE_BPM, material: BELL, note: 14, offset: 0.714286 },
      { x: 0.875, bpm: TWINKLE_BPM, material: BELL, note: 13, offset: 0.857143 },
    ],
  },
  {
    id: 'wave8',
    nameKey: 'setWave8',
    balls: [
      { x: 0.111, bpm: 30, material: BELL },
      { x: 0.222, bpm: 60, material: BELL },
      { x: 0.333, bpm: 90, material: BELL },
      { x: 0.444, bpm: 120, material: BELL },
      { x: 0.556, bpm: 150, material: BELL },
      { x: 0.667, bpm: 180, material: BELL },
      { x: 0.778, bpm: 210, material: BELL },
      { x: 0.889, bpm: 240, material: BELL },
    ],
  },
] satisfies StarterSet[]);

export function findStarterSet(id: string): StarterSet | undefined {
  return STARTER_SETS.find((set) => set.id === id);
}
