import { beforeEach, describe, expect, test } from 'vitest';
import { KEYS } from './stored';
import { MemoryStorage } from '../../tests/support/memory-storage';
import * as settings from './settings';
import { useStorage } from './store';

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});

// Stored text (null: key absent) and the value it reads as.
const readCases: [string, keyof typeof KEYS, () => unknown, string | null, unknown][] = [
  ['measure', 'measure', settings.loadMeasure, '7.6', 8],
  ['measure', 'measure', settings.loadMeasure, '7.5', 8],
  ['measure', 'measure', settings.loadMeasure, '40', 12],
  ['measure', 'measure', settings.loadMeasure, '-3', 1],
  ['measure', 'measure', settings.loadMeasure, 'four', 4],
  ['measure', 'measure', settings.loadMeasure, 'Infinity', 4],
  ['measure', 'measure', settings.loadMeasure, '', 1],
  ['measure', 'measure', settings.loadMeasure, null, 4],
  ['material', 'material', settings.loadMaterial, '11', 11],
  ['material', 'material', settings.loadMaterial, '99', 11],
  ['material', 'material', settings.loadMaterial, '2.5', 3],
  ['material', 'material', settings.loadMaterial, '', 0],
  ['material', 'material', settings.loadMaterial, 'gong', 0],
  ['material', 'material', settings.loadMaterial, '1e999', 0],
  ['material', 'material', settings.loadMaterial, null, 1],
  ['voicing', 'voicing', settings.loadVoicing, '3', 3],
  ['voicing', 'voicing', settings.loadVoicing, '9', 5],
  ['voicing', 'voicing', settings.loadVoicing, 'major', 0],
  ['voicing', 'voicing', settings.loadVoicing, null, 0],
  ['language', 'language', settings.loadLanguageCode, 'es', 'es'],
  ['language', 'language', settings.loadLanguageCode, 'en', 'en'],
  ['language', 'language', settings.loadLanguageCode, 'ES', 'en'],
  ['language', 'language', settings.loadLanguageCode, 'fr', 'en'],
  ['language', 'language', settings.loadLanguageCode, '"es"', 'en'],
  ['language', 'language', settings.loadLanguageCode, null, 'en'],
  ['accent', 'accent', settings.loadAccent, 'ring', 'ring'],
  ['accent', 'accent', settings.loadAccent, 'off', 'off'],
  ['accent', 'accent', settings.loadAccent, 'soft', 'soft'],
  ['accent', 'accent', settings.loadAccent, 'Ring', 'soft'],
  ['accent', 'accent', settings.loadAccent, null, 'soft'],
  ['instrument menu', 'materialsOpen', settings.loadMaterialsOpen, null, true],
  ['instrument menu', 'materialsOpen', settings.loadMaterialsOpen, '1', true],
  ['instrument menu', 'materialsOpen', settings.loadMaterialsOpen, '0', false],
  ['instrument menu', 'materialsOpen', settings.loadMaterialsOpen, 'true', false],
  ['haptics', 'haptics', settings.loadHaptics, null, true],
  ['haptics', 'haptics', settings.loadHaptics, '0', false],
  ['haptics', 'haptics', settings.loadHaptics, '', false],
  ['show tempo', 'showTempo', settings.loadShowTempo, null, false],
  ['show tempo', 'showTempo', settings.loadShowTempo, '1', true],
  ['show tempo', 'showTempo', settings.loadShowTempo, ' 1', false],
  ['paused', 'paused', settings.loadPaused, null, false],
  ['paused', 'paused', settings.loadPaused, '1', true],
  ['musical', 'musical', settings.loadMusical, null, false],
  ['musical', 'musical', settings.loadMusical, '1', true],
  ['musical', 'musical', settings.loadMusical, 'yes', false],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, '42.5', 42.5],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, '-120', -120],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, '900', 300],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, '-301', -300],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, 'late', 0],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, 'Infinity', 0],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, '', 0],
  ['picture delay', 'pictureDelay', settings.loadPictureDelay, null, 0],
];

describe('reading settings', () => {
  test.each(readCases)('%s stored as %j reads as %j', (_, key, load, text, value) => {
    if (text !== null) storage.items.set(KEYS[key], text);
    expect(load()).toBe(value);
  });

  test('a storage that cannot be read gives every default', () => {
    const stored = Object.fromEntries(Object.values(KEYS).map((key) => [key, '1']));
    useStorage(new MemoryStorage(stored, { reads: true }));
    expect({
      language: settings.loadLanguageCode(),
      materialsOpen: settings.loadMaterialsOpen(),
      material: settings.loadMaterial(),
      showTempo: settings.loadShowTempo(),
      haptics: settings.loadHaptics(),
      voicing: settings.loadVoicing(),
      paused: settings.loadPaused(),
      musical: settings.loadMusical(),
      measure: settings.loadMeasure(),
      accent: settings.loadAccent(),
      pictureDelayMs: settings.loadPictureDelay(),
    }).toEqual({ ...settings.SETTING_DEFAULTS });
    expect(settings.loadSetLabel()).toBeNull();
  });
});

describe('writing settings', () => {
  test.each([
    ['measure', 'measure', () => settings.saveMeasure(7.6), '8'],
    ['measure', 'measure', () => settings.saveMeasure(40), '12'],
    ['measure', 'measure', () => settings.saveMeasure(0), '1'],
    ['material', 'material', () => settings.saveMaterial(11), '11'],
    ['material', 'material', () => settings.saveMaterial(99), '11'],
    ['voicing', 'voicing', () => settings.saveVoicing(3), '3'],
    ['language', 'language', () => settings.saveLanguageCode('es'), 'es'],
    ['accent', 'accent', () => settings.saveAccent('off'), 'off'],
    ['instrument menu', 'materialsOpen', () => settings.saveMaterialsOpen(false), '0'],
    ['haptics', 'haptics', () => settings.saveHaptics(true), '1'],
    ['show tempo', 'showTempo', () => settings.saveShowTempo(true), '1'],
    ['paused', 'paused', () => settings.savePaused(true), '1'],
    ['paused', 'paused', () => settings.savePaused(false), '0'],
    ['musical', 'musical', () => settings.saveMusical(false), '0'],
    ['picture delay', 'pictureDelay', () => settings.savePictureDelay(-37.5), '-37.5'],
    ['picture delay', 'pictureDelay', () => settings.savePictureDelay(1000), '300'],
    ['picture delay', 'pictureDelay', () => settings.savePictureDelay(-0), '0'],
    ['picture delay', 'pictureDelay', () => settings.savePictureDelay(NaN), '0'],
  ] as const)('%s is stored as the text the reader expects', (_, key, save, text) => {
    save();
    expect(storage.items.get(KEYS[key])).toBe(text);
  });

  test('every setting survives a round trip', () => {
    settings.saveLanguageCode('es');
    settings.saveMaterialsOpen(false);
    settings.saveMaterial(10);
    settings.saveShowTempo(true);
    settings.saveHaptics(false);
    settings.saveVoicing(4);
    settings.savePaused(true);
    settings.saveMusical(true);
    settings.saveMeasure(7);
    settings.saveAccent('ring');
    expect([
      settings.loadLanguageCode(),
      settings.loadMaterialsOpen(),
      settings.loadMaterial(),
      settings.loadShowTempo(),
      settings.loadHaptics(),
      settings.loadVoicing(),
      settings.loadPaused(),
      settings.loadMusical(),
      settings.loadMeasure(),
      settings.loadAccent(),
    ]).toEqual(['es', false, 10, true, false, 4, true, true, 7, 'ring']);
  });

  test('writes to a full storage are dropped without an exception', () => {
    useStorage(new MemoryStorage({}, { writes: true }));
    expect(() => {
      settings.saveMeasure(3);
      settings.savePaused(true);
      settings.saveSetLabel(null);
      settings.saveSetLabel({ type: 'scheme', name: 'A' });
    }).not.toThrow();
    expect(settings.loadMeasure()).toBe(4);
  });
});

describe('the set label', () => {
  test('round trips a starter set and a scheme, and no label removes the key', () => {
    settings.saveSetLabel({ type: 'builtin', id: 'metro60' });
    expect(storage.items.get(KEYS.setLabel)).toBe('{"type":"builtin","id":"metro60"}');
    expect(settings.loadSetLabel()).toEqual({ type: 'builtin', id: 'metro60' });
    settings.saveSetLabel({ type: 'scheme', name: 'Evening' });
    expect(settings.loadSetLabel()).toEqual({ type: 'scheme', name: 'Evening' });
    settings.saveSetLabel(null);
    expect(storage.items.has(KEYS.setLabel)).toBe(false);
    expect(settings.loadSetLabel()).toBeNull();
  });

  test.each([
    ['broken JSON', '{"type":'],
    ['a builtin without an id', '{"type":"builtin","name":"x"}'],
    ['a builtin with a numeric id', '{"type":"builtin","id":5}'],
    ['a scheme without a name', '{"type":"scheme","id":"x"}'],
    ['an unknown type', '{"type":"user","name":"x"}'],
    ['a list', '[{"type":"builtin","id":"x"}]'],
    ['a plain text', 'metro60'],
  ])('%s is no label', (_, text) => {
    storage.items.set(KEYS.setLabel, text);
    expect(settings.loadSetLabel()).toBeNull();
  });

  test('extra fields are not carried along', () => {
    storage.items.set(KEYS.setLabel, '{"id":"greek","type":"builtin","name":"x","extra":1}');
    expect(settings.loadSetLabel()).toStrictEqual({ type: 'builtin', id: 'greek' });
  });
});
