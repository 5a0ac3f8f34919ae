// The names a screen reader speaks for the page's fixed controls that show
// a symbol or no word of their own, in the current language. Buttons with
// a visible word are named by it and need nothing here.
import { getLanguage, text, type TextKey } from '../texts/i18n';

const NAMES: readonly (readonly [selector: string, key: TextKey])[] = [
  ['#stage', 'nameStage'],
  ['#materials-toggle', 'nameInstruments'],
  ['#sets-toggle', 'nameSets'],
  ['#menu-toggle', 'nameMenu'],
  ['#menu .sheet', 'nameMenu'],
  ['#menu-close', 'nameClose'],
  ['#menu .tabs', 'nameTabs'],
  ['#config-name', 'schemeName'],
];

export function applyControlNames(doc: Document): void {
  for (const [selector, key] of NAMES) {
    doc.querySelector(selector)?.setAttribute('aria-label', text(key));
  }
  // A reader picks its voice by the language of the text: everything the
  // page shows takes the current one (the root element keeps the markup's).
  doc.body.lang = getLanguage();
}
