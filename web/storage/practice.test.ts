import { beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import {
  loadSilence,
  loadTimerMinutes,
  loadTrainer,
  saveSilence,
  saveTimerMinutes,
  saveTrainer,
} from './settings';
import { useStorage } from './store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

const TRAINER = { on: false, from: 80, to: 120, step: 4, bars: 4, mode: 'step' };
const SILENCE = { on: false, play: 3, rest: 1 };

// Stored text (null: key absent) and what it reads as.
describe('the stored trainer', () => {
  test.each([
    ['absent', null, TRAINER],
    ['not JSON', '{on:true', TRAINER],
    ['not an object', '[1,2]', TRAINER],
    [
      'a whole valid record',
      '{"on":true,"from":60,"to":90.5,"step":2.5,"bars":8,"mode":"smooth"}',
      { on: true, from: 60, to: 90.5, step: 2.5, bars: 8, mode: 'smooth' },
    ],
    [
      'values beyond their ranges',
      '{"on":true,"from":0,"to":999,"step":0.1,"bars":100,"mode":"step"}',
      { on: true, from: 1, to: 300, step: 0.5, bars: 64, mode: 'step' },
    ],
    [
      'values above and below the other ends',
      '{"from":400,"to":-5,"step":80,"bars":0}',
      { ...TRAINER, from: 300, to: 1, step: 50, bars: 1 },
    ],
    ['bars made whole', '{"bars":2.6}', { ...TRAINER, bars: 3 }],
    [
      'wrong types take the defaults one by one',
      '{"on":"yes","from":"90","to":null,"step":[4],"bars":true,"mode":"fast"}',
      TRAINER,
    ],
    ['on only when exactly true', '{"on":1,"from":100}', { ...TRAINER, from: 100 }],
  ])('%s', (_, text, expected) => {
    if (text !== null) storage.items.set(KEYS.trainer, text);
    expect(loadTrainer()).toEqual(expected);
  });
});

describe('the stored silent bars', () => {
  test.each([
    ['absent', null, SILENCE],
    ['not JSON', 'x', SILENCE],
    ['valid', '{"on":true,"play":2,"rest":1}', { on: true, play: 2, rest: 1 }],
    ['clamped to 1..16', '{"on":true,"play":0,"rest":40}', { on: true, play: 1, rest: 16 }],
    ['rounded', '{"play":2.4,"rest":1.5}', { ...SILENCE, play: 2, rest: 2 }],
    ['wrong types', '{"on":"true","play":"2","rest":null}', SILENCE],
  ])('%s', (_, text, expected) => {
    if (text !== null) storage.items.set(KEYS.silence, text);
    expect(loadSilence()).toEqual(expected);
  });
});

describe('the stored timer', () => {
  test.each([
    [null, 0],
    ['15', 15],
    ['2.5', 2.5],
    ['-3', 0],
    ['500', 240],
    ['ten', 0],
    ['', 0],
    ['Infinity', 0],
  ])('%j reads as %d minutes', (text, minutes) => {
    if (text !== null) storage.items.set(KEYS.timer, text);
    expect(loadTimerMinutes()).toBe(minutes);
  });
});

test('each form is written as it is read back, clamped first', () => {
  saveTrainer({ on: true, from: 100, to: 500, step: 5, bars: 1, mode: 'smooth' });
  saveSilence({ on: true, play: 2, rest: 1 });
  saveTimerMinutes(300);
  expect(JSON.parse(storage.items.get(KEYS.trainer)!)).toEqual({
    on: true,
    from: 100,
    to: 300,
    step: 5,
    bars: 1,
    mode: 'smooth',
  });
  expect(storage.items.get(KEYS.silence)).toBe('{"on":true,"play":2,"rest":1}');
  expect(storage.items.get(KEYS.timer)).toBe('240');
  expect(loadTrainer().to).toBe(300);
});

test('a storage that refuses reads gives every default', () => {
  useStorage(new MemoryStorage({ [KEYS.timer]: '5' }, { reads: true }));
  expect([loadTrainer(), loadSilence(), loadTimerMinutes()]).toEqual([TRAINER, SILENCE, 0]);
});
