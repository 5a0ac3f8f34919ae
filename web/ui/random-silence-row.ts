// The random silence's rows in the Practice tab: its switch, chance, ramp,
// unit and the two choices. The draws are the random silence's; these rows
// only pass each change on and show the values in use, clamped.
import type { RandomSilence } from '../playback/random-silence';
import type { MuteSettings } from '../storage';
import { byId } from './dom';

type NumberKey = 'chance' | 'to' | 'minutes';
type FlagKey = 'on' | 'each' | 'hide';
const NUMBERS: readonly (readonly [id: string, field: NumberKey])[] = [
  ['mute-chance', 'chance'],
  ['mute-to', 'to'],
  ['mute-minutes', 'minutes'],
];
const FLAGS: readonly (readonly [id: string, field: FlagKey])[] = [
  ['mute-on', 'on'],
  ['mute-each', 'each'],
  ['mute-hide', 'hide'],
];

export function attachRandomSilenceRows(doc: Document, silence: RandomSilence): void {
  const show = (m: MuteSettings = silence.settings): void => {
    for (const [id, field] of FLAGS) {
      const box = byId<HTMLInputElement>(doc, id);
      if (box) box.checked = m[field];
    }
    for (const [id, field] of NUMBERS) {
      const input = byId<HTMLInputElement>(doc, id);
      if (input) input.value = String(m[field]);
    }
    const unit = byId<HTMLSelectElement>(doc, 'mute-unit');
    if (unit) unit.value = m.unit;
  };
  for (const [id, field] of FLAGS) {
    const box = byId<HTMLInputElement>(doc, id);
    box?.addEventListener('change', () => silence.set({ [field]: box.checked }));
  }
  // An emptied or unreadable field changes nothing; the field then shows
  // the value in use.
  for (const [id, field] of NUMBERS) {
    const input = byId<HTMLInputElement>(doc, id);
    input?.addEventListener('change', () => {
      const n = input.value.trim() === '' ? NaN : Number(input.value);
      if (Number.isFinite(n)) silence.set({ [field]: n });
      show();
    });
  }
  const unit = byId<HTMLSelectElement>(doc, 'mute-unit');
  unit?.addEventListener('change', () => {
    if (unit.value === 'bar' || unit.value === 'beat') silence.set({ unit: unit.value });
  });
  show();
}
