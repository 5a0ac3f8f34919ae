import { afterEach, expect, test } from 'vitest';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { useStorage } from '../storage/store';
import { setLanguage } from '../texts/i18n';
import { setLabelName } from './set-label-name';

useStorage(new MemoryStorage());
afterEach(() => {
  setLanguage('en');
});

test.each([
  ['a set by id', { type: 'builtin', id: 'perezvon' } as const, 'en', 'Perezvon (festive chime)'],
  ['a set in Spanish', { type: 'builtin', id: 'twinkle' } as const, 'es', 'Estrellita'],
  ['a set id that no longer exists', { type: 'builtin', id: 'gone' } as const, 'en', ''],
  [
    'a scheme, unchanged in any language',
    { type: 'scheme', name: ' My  groove' } as const,
    'es',
    ' My  groove',
  ],
  ['no label', null, 'en', ''],
])('%s', (_, label, lang, name) => {
  setLanguage(lang);
  expect(setLabelName(label)).toBe(name);
});
