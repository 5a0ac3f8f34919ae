// The Settings tab: its controls write through the menu interface, and
// `syncSettings` puts the stage's current values back into them.
import type { AccentMode } from '../storage';
import { byId } from './dom';
import { setLanguage } from '../texts/i18n';
import type { MenuInterface } from './menu-interface';
import { TapTempo } from './tap-tempo';

const MUSICAL_ROWS = ['musical-options', 'accent-row', 'tap-row'] as const;
const ACCENTS: readonly string[] = ['ring', 'soft', 'off'];

export interface SettingsTab {
  syncSettings(): void;
  /** One tap of tap tempo, from its button or its key: one series of taps. */
  tapTempo(): void;
}

function showMusicalRows(doc: Document, on: boolean): void {
  for (const id of MUSICAL_ROWS) {
    const row = byId(doc, id);
    if (row) row.hidden = !on;
  }
}

function onToggle(doc: Document, id: string, handler: (on: boolean) => void): void {
  const box = byId<HTMLInputElement>(doc, id);
  box?.addEventListener('change', () => handler(box.checked));
}

function tick(doc: Document, id: string, on: boolean): void {
  const box = byId<HTMLInputElement>(doc, id);
  if (box) box.checked = on;
}

/**
 * Wires the Settings tab. `languageChanged` re-applies the sheet's texts and
 * lists; it runs before the stage refreshes the rest of the page.
 */
export function wireSettingsTab(
  doc: Document,
  menu: MenuInterface,
  languageChanged: () => void,
  now: () => number = () => performance.now(),
): SettingsTab {
  onToggle(doc, 'show-tempo', (on) => menu.onShowTempoChange(on));
  onToggle(doc, 'haptics', (on) => menu.onHapticsChange(on));
  // A web view that cannot vibrate (the desktop's) shows no such setting;
  // what was stored for it stays, for a device that can.
  const hapticsRow = byId(doc, 'haptics')?.closest('label');
  if (hapticsRow) hapticsRow.hidden = typeof doc.defaultView?.navigator.vibrate !== 'function';
  onToggle(doc, 'musical-mode', (on) => {
    menu.onMusicalChange(on);
    showMusicalRows(doc, on);
  });

  // What was typed stays in the field; the stage uses and stores it clamped.
  const measure = byId<HTMLInputElement>(doc, 'measure-input');
  measure?.addEventListener('change', () => {
    const beats = Number(measure.value);
    if (Number.isFinite(beats)) menu.onMeasureChange(beats);
  });

  const accent = byId<HTMLSelectElement>(doc, 'accent-select');
  accent?.addEventListener('change', () => {
    if (ACCENTS.includes(accent.value)) menu.onAccentChange(accent.value as AccentMode);
  });

  // The stage keeps swinging under the sheet, so each step of the slider
  // shows at once; the value is stored when the slider is let go.
  const delay = byId<HTMLInputElement>(doc, 'picture-delay');
  const delayValue = byId(doc, 'picture-delay-value');
  const showDelay = (ms: number): void => {
    if (delayValue) delayValue.textContent = pictureDelayText(ms);
  };
  for (const [type, done] of [
    ['input', false],
    ['change', true],
  ] as const) {
    delay?.addEventListener(type, () => {
      const ms = Number(delay.value);
      if (!Number.isFinite(ms)) return;
      menu.onPictureDelayChange(ms, done);
      showDelay(menu.getPictureDelay());
    });
  }

  const taps = new TapTempo();
  const tapTempo = (): void => {
    const bpm = taps.tap(now());
    if (bpm !== null) menu.onTapTempo(bpm);
  };
  byId(doc, 'tap-tempo')?.addEventListener('click', tapTempo);

  const lang = byId<HTMLSelectElement>(doc, 'lang-select');
  lang?.addEventListener('change', () => {
    setLanguage(lang.value === 'es' ? 'es' : 'en');
    languageChanged();
    menu.onLanguageChange();
  });

  return {
    tapTempo,
    syncSettings() {
      tick(doc, 'show-tempo', menu.getShowTempo());
      tick(doc, 'haptics', menu.getHaptics());
      const musical = menu.getMusical();
      tick(doc, 'musical-mode', musical);
      if (measure) measure.value = String(menu.getMeasure());
      if (accent) accent.value = menu.getAccent();
      if (delay) delay.value = String(menu.getPictureDelay());
      showDelay(menu.getPictureDelay());
      showMusicalRows(doc, musical);
    },
  };
}

/** The picture delay as the slider's read-out shows it: "+40 ms", "0 ms", "−25 ms". */
export function pictureDelayText(ms: number): string {
  const whole = Math.round(ms);
  if (whole > 0) return `+${whole} ms`;
  if (whole < 0) return `\u2212${-whole} ms`;
  return '0 ms';
}
