// The fixed texts of the menu sheet, by element id, in the current language.
import { getLanguage, text, type TextKey } from '../texts/i18n';
import { byId, make, setLines, setText } from './dom';
import { buildKeyList } from './key-list';

const SHEET_TEXTS: readonly (readonly [id: string, key: TextKey])[] = [
  ['tab-scene', 'tabScene'],
  ['tab-tempos', 'menuTitle'],
  ['tab-sets', 'setsHeading'],
  ['tab-schemes', 'schemesHeadingShort'],
  ['tab-settings', 'settingsHeading'],
  ['scene-hint', 'sceneHint'],
  ['scene-clear', 'clearScene'],
  ['tempo-add', 'addTempo'],
  ['preset-reset', 'reset'],
  ['sets-hint', 'setsHeading'],
  ['config-save', 'save'],
  ['show-tempo-label', 'showTempo'],
  ['haptics-label', 'haptics'],
  ['musical-label', 'musicalMode'],
  ['measure-label', 'beatsPerBar'],
  ['accent-label', 'accent'],
  ['accent-ring', 'accentRing'],
  ['accent-soft', 'accentSoft'],
  ['accent-off', 'accentOff'],
  ['tap-tempo', 'tapTempo'],
  ['lang-label', 'language'],
  ['picture-delay-label', 'pictureDelay'],
  ['keys-title', 'keysHeading'],
  ['keys-note', 'keysNote'],
  ['credits-title', 'creditsHeading'],
  ['tab-practice', 'tabPractice'],
  ['practice-hint', 'practiceHint'],
  ['trainer-on-label', 'trainerOn'],
  ['trainer-from-label', 'trainerFrom'],
  ['trainer-to-label', 'trainerTo'],
  ['trainer-step-label', 'trainerStep'],
  ['trainer-bars-label', 'trainerBars'],
  ['trainer-mode-label', 'trainerMode'],
  ['trainer-mode-step', 'trainerModeStep'],
  ['trainer-mode-smooth', 'trainerModeSmooth'],
  ['silence-on-label', 'silenceOn'],
  ['silence-play-label', 'silencePlay'],
  ['silence-rest-label', 'silenceRest'],
  ['timer-minutes-label', 'timerMinutes'],
  ['routines-title', 'routines'],
  ['mute-on-label', 'muteOn'],
  ['mute-chance-label', 'muteChance'],
  ['mute-to-label', 'muteTo'],
  ['mute-minutes-label', 'muteMinutes'],
  ['mute-unit-label', 'muteUnit'],
  ['mute-unit-bar', 'muteUnitBar'],
  ['mute-unit-beat', 'muteUnitBeat'],
  ['mute-each-label', 'muteEach'],
  ['mute-hide-label', 'muteHide'],
  ['countin-label', 'countIn'],
  ['show-count-label', 'showCount'],
  ['listen-on-label', 'listenOn'],
  ['listen-calibrate', 'listenCalibrate'],
  ['listen-match-label', 'listenMatch'],
  ['listen-match-every', 'listenMatchEvery'],
  ['listen-match-lead', 'listenMatchLead'],
  ['countin-0', 'countInNone'],
  ['countin-1', 'countIn1'],
  ['countin-2', 'countIn2'],
  ['countin-3', 'countIn3'],
  ['countin-4', 'countIn4'],
  ['export-track', 'exportTrack'],
  ['export-what-label', 'exportWhat'],
  ['export-length-label', 'exportLength'],
  ['export-unit-bars', 'exportBars'],
  ['export-unit-minutes', 'exportMinutes'],
  ['export-unit-whole', 'exportWhole'],
  ['export-seed-label', 'exportSeed'],
  ['export-countin-label', 'exportCountIn'],
  ['export-countin-0', 'countInNone'],
  ['export-countin-1', 'countIn1'],
  ['export-countin-2', 'countIn2'],
  ['export-countin-3', 'countIn3'],
  ['export-countin-4', 'countIn4'],
  ['export-practice-label', 'exportPractice'],
  ['export-bits-label', 'exportBits'],
  ['export-formats', 'exportFormats'],
  ['export-start', 'exportStart'],
  ['export-cancel', 'exportCancel'],
  ['tab-log', 'tabLog'],
  ['log-hint', 'logHint'],
  ['log-empty', 'logEmpty'],
  ['log-minutes-title', 'logMinutesTitle'],
  ['log-tempo-title', 'logTempoTitle'],
  ['log-no-tempo', 'logNoTempo'],
  ['log-timing-title', 'logTimingTitle'],
  ['log-no-timing', 'logNoTiming'],
  ['log-late', 'logLate'],
  ['log-early', 'logEarly'],
  ['log-figures-label', 'logFigures'],
  ['log-clear', 'logClear'],
  ['log-clear-yes', 'logClearYes'],
  ['log-clear-no', 'logClearNo'],
];

/** The product's name with its colon set apart for the raised-colon style. */
export function writeBrand(el: HTMLElement | null): void {
  if (!el) return;
  const doc = el.ownerDocument;
  el.replaceChildren('ZEN', make(doc, 'span', 'e-colon', ':'), 'DULA');
}

export function applySheetTexts(doc: Document): void {
  writeBrand(byId(doc, 'menu-title'));
  for (const [id, key] of SHEET_TEXTS) setText(byId(doc, id), text(key));
  setLines(byId(doc, 'credits-body'), text('credits'));
  buildKeyList(byId<HTMLTableElement>(doc, 'keys-table'));
  const name = byId<HTMLInputElement>(doc, 'config-name');
  if (name) name.placeholder = text('schemeName');
  const lang = byId<HTMLSelectElement>(doc, 'lang-select');
  if (lang) lang.value = getLanguage();
}
