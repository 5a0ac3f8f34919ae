import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from '../storage/keys';
import { MemoryStorage } from '../storage/memory-storage';
import { useStorage } from '../storage/store';
import {
  getLanguage,
  loadLanguage,
  materialName,
  noteName,
  setLanguage,
  text,
  voicingName,
} from './i18n';
import { EN } from './texts-en';
import { ES } from './texts-es';
import { MATERIAL_NAMES, NOTE_NAMES, VOICING_NAMES } from './texts-names';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});
afterEach(() => {
  useStorage(new MemoryStorage());
  setLanguage('en');
});

describe('text tables', () => {
  test('both languages have the same keys and no empty text', () => {
    expect(Object.keys(ES).sort()).toEqual(Object.keys(EN).sort());
    for (const table of [EN, ES]) {
      for (const [key, value] of Object.entries(table)) {
        expect(value.trim(), key).not.toBe('');
      }
    }
  });

  test.each([
    ['instrument', MATERIAL_NAMES, 12],
    ['chord', VOICING_NAMES, 6],
    ['note', NOTE_NAMES, 26],
  ])('%s names: %i in each language, none empty', (_, lists, count) => {
    for (const names of [lists.en, lists.es]) {
      expect(names).toHaveLength(count);
      for (const name of names) expect(name.trim()).not.toBe('');
    }
  });

  test('note names climb the pentatonic scale C D E G A from C2 to C7, in both spellings', () => {
    const solfege: Record<string, string> = { C: 'Do', D: 'Re', E: 'Mi', G: 'Sol', A: 'La' };
    NOTE_NAMES.en.forEach((name, i) => {
      const letter = 'CDEGA'[i % 5]!;
      const octave = String(2 + Math.floor(i / 5));
      expect(name).toBe(letter + octave);
      expect(NOTE_NAMES.es[i]).toBe(solfege[letter] + octave);
    });
  });

  test('the credits are two paragraphs: the product, then the recordings', () => {
    for (const credits of [EN.credits, ES.credits]) {
      const paragraphs = credits.split('\n');
      expect(paragraphs).toHaveLength(2);
      expect(paragraphs[0]).toContain('Zendula');
      expect(paragraphs[1]).toContain('Fluid (R3) General MIDI');
    }
  });
});

describe('choosing a language', () => {
  test('Spanish changes the dock texts at once and is stored', () => {
    expect(setLanguage('es')).toBe('es');
    expect(getLanguage()).toBe('es');
    expect([text('mute'), text('pause'), text('lock'), text('unlock')]).toEqual([
      'Silencio',
      'Pausa',
      'Bloquear',
      'Desbloquear',
    ]);
    expect(storage.items.get(KEYS.language)).toBe('es');
    setLanguage('en');
    expect(text('mute')).toBe('Mute');
    expect(storage.items.get(KEYS.language)).toBe('en');
  });

  test.each(['fr', 'ES', '', 'english'])('a selector value %j gives English', (code) => {
    setLanguage('es');
    expect(setLanguage(code)).toBe('en');
    expect(text('pause')).toBe('Pause');
  });

  test('with storage that fails, the choice still holds for this run', () => {
    useStorage(new MemoryStorage({}, { reads: true, writes: true }));
    expect(() => setLanguage('es')).not.toThrow();
    expect(text('trash')).toBe('Borrar');
    expect(loadLanguage()).toBe('en');
  });
});

describe('loading the language at start', () => {
  test.each([
    ['es', 'es', 'Silencio'],
    ['en', 'en', 'Mute'],
    ['de', 'en', 'Mute'],
    ['"es"', 'en', 'Mute'],
    [null, 'en', 'Mute'],
  ])('stored %j starts in %s', (stored, code, mute) => {
    if (stored !== null) storage.items.set(KEYS.language, stored);
    expect(loadLanguage()).toBe(code);
    expect(getLanguage()).toBe(code);
    expect(text('mute')).toBe(mute);
  });
});

describe('names', () => {
  test.each([
    ['en', 4, 3, 14, 'Deep Bell', 'Major', 'A4'],
    ['es', 4, 3, 14, 'Campana grave', 'Mayor', 'La4'],
    ['en', 11, 5, 25, 'Gong', 'Sus4', 'C7'],
    // Indices without a name give the first name.
    ['en', 12, 6, 26, 'Wood', 'Single', 'C2'],
    ['es', 12, 6, 26, 'Madera', 'Nota', 'Do2'],
    ['en', -1, -1, -1, 'Wood', 'Single', 'C2'],
    ['en', 2.5, 1.5, 3.5, 'Wood', 'Single', 'C2'],
    ['es', NaN, NaN, NaN, 'Madera', 'Nota', 'Do2'],
  ])('%s: material %s, chord %s, tone %s', (code, m, v, n, material, chord, note) => {
    setLanguage(code);
    expect([materialName(m), voicingName(v), noteName(n)]).toEqual([material, chord, note]);
  });
});
