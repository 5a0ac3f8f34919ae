// The Practice tab: the tempo trainer, the silent bars and the timer as
// fields and toggles. Each change goes through the menu interface at once
// (and is stored there); `syncPractice` puts the current values back.
import type { SilenceSettings, TrainerSettings } from '../stage/practice-plan';
import { byId } from './dom';
import type { MenuInterface } from './menu-interface';

// The fields of a record that hold numbers.
type NumberKey<T> = { [K in keyof T]: T[K] extends number ? K : never }[keyof T] & string;
type NumberField<T> = readonly [id: string, field: NumberKey<T>];

const TRAINER_NUMBERS: readonly NumberField<TrainerSettings>[] = [
  ['trainer-from', 'from'],
  ['trainer-to', 'to'],
  ['trainer-step', 'step'],
  ['trainer-bars', 'bars'],
];
const SILENCE_NUMBERS: readonly NumberField<SilenceSettings>[] = [
  ['silence-play', 'play'],
  ['silence-rest', 'rest'],
];

export interface PracticeTab {
  syncPractice(): void;
}

// A number as typed; an emptied or unreadable field changes nothing, and
// the next sync shows the value in use.
function typed(input: HTMLInputElement): number | null {
  if (input.value.trim() === '') return null;
  const n = Number(input.value);
  return Number.isFinite(n) ? n : null;
}

export function wirePracticeTab(doc: Document, menu: MenuInterface): PracticeTab {
  const get = menu.getPractice;
  const change = menu.onPracticeChange;
  const syncPractice = (): void => {
    if (!get) return;
    const { trainer, silence, timerMinutes } = get();
    const box = (id: string, on: boolean): void => {
      const el = byId<HTMLInputElement>(doc, id);
      if (el) el.checked = on;
    };
    const value = (id: string, v: number | string): void => {
      const el = byId<HTMLInputElement | HTMLSelectElement>(doc, id);
      if (el) el.value = String(v);
    };
    box('trainer-on', trainer.on);
    box('silence-on', silence.on);
    for (const [id, field] of TRAINER_NUMBERS) value(id, trainer[field]);
    for (const [id, field] of SILENCE_NUMBERS) value(id, silence[field]);
    value('trainer-mode', trainer.mode);
    value('timer-minutes', timerMinutes);
  };
  if (!get || !change) return { syncPractice };

  const onBox = (id: string, handler: (on: boolean) => void): void => {
    const el = byId<HTMLInputElement>(doc, id);
    el?.addEventListener('change', () => handler(el.checked));
  };
  // The stage clamps; the field then shows the value in use.
  const onNumber = (id: string, handler: (n: number) => void): void => {
    const el = byId<HTMLInputElement>(doc, id);
    el?.addEventListener('change', () => {
      const n = typed(el);
      if (n !== null) handler(n);
      syncPractice();
    });
  };
  onBox('trainer-on', (on) => change({ trainer: { on } }));
  onBox('silence-on', (on) => change({ silence: { on } }));
  for (const [id, field] of TRAINER_NUMBERS) {
    onNumber(id, (n) => change({ trainer: { [field]: n } }));
  }
  for (const [id, field] of SILENCE_NUMBERS) {
    onNumber(id, (n) => change({ silence: { [field]: n } }));
  }
  onNumber('timer-minutes', (n) => change({ timerMinutes: n }));
  const mode = byId<HTMLSelectElement>(doc, 'trainer-mode');
  mode?.addEventListener('change', () => {
    if (mode.value === 'step' || mode.value === 'smooth') change({ trainer: { mode: mode.value } });
  });
  return { syncPractice };
}
