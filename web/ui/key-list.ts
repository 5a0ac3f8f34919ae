// The list of keys in the Settings tab, row by row: what to press and what
// it does, both from the texts of the current language.
import { text, type TextKey } from '../texts/i18n';
import { make } from './dom';

export const KEY_LIST: readonly (readonly [keys: TextKey, action: TextKey])[] = [
  ['keysSpace', 'keysPause'],
  ['keysM', 'keysMute'],
  ['keysL', 'keysLock'],
  ['keysT', 'keysTap'],
  ['keysP', 'keysPractice'],
  ['keysUpDown', 'keysTempo'],
  ['keysLeftRight', 'keysSelect'],
  ['keysPages', 'keysTone'],
  ['keysEndHome', 'keysItem'],
  ['keysDelete', 'keysRemove'],
  ['keysN', 'keysNew'],
  ['keysDigits', 'keysInstrument'],
  ['keysUndo', 'keysBringBack'],
  ['keysEscape', 'keysClose'],
  ['keysHelp', 'keysList'],
];

export function buildKeyList(table: HTMLTableElement | null): void {
  if (!table) return;
  const doc = table.ownerDocument;
  const body = make(doc, 'tbody');
  for (const [keys, action] of KEY_LIST) {
    const row = make(doc, 'tr');
    const key = make(doc, 'th', undefined, text(keys));
    key.scope = 'row';
    row.append(key, make(doc, 'td', undefined, text(action)));
    body.append(row);
  }
  table.replaceChildren(body);
}
