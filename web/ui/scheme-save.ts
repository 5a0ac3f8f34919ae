// Saving a scheme from the Schemes tab, and the rule for a scheme's name
// wherever it is typed: a name at the limit takes no more (a paste that
// would pass it is refused whole, not cut), and the field shows the count.
// A name already saved is not overwritten without asking: the tab asks
// whether to replace that scheme or keep both.
import { loadSchemes, saveScheme, type SceneBall } from '../storage';
import { text, textWith } from '../texts/i18n';
import { byId, setText } from './dom';
import { defaultSchemeName, fitsName, keepBothName, SCHEME_NAME_MAX } from './scheme-name';

export interface SchemeSaveParts {
  presets(): readonly number[];
  scene(): readonly SceneBall[];
  // The list of schemes changed: the cards are drawn again.
  saved(): void;
  say(message: string): void;
}

/**
 * Holds a name field to the limit; `counter` shows how much is used and,
 * after a refused key, what the limit is (the live region says it too).
 */
export function limitName(
  field: HTMLInputElement,
  counter: HTMLElement | null,
  say: (message: string) => void,
): () => void {
  const show = (): void =>
    setText(
      counter,
      textWith('schemeNameLimit', { count: field.value.length, max: SCHEME_NAME_MAX }),
    );
  field.addEventListener('beforeinput', (event) => {
    if (!event.inputType.startsWith('insert')) return;
    const inserted = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    const selected = (field.selectionEnd ?? 0) - (field.selectionStart ?? 0);
    if (fitsName(field.value, selected, inserted)) return;
    event.preventDefault();
    const full = textWith('schemeNameFull', { max: SCHEME_NAME_MAX });
    setText(counter, full);
    say(full);
  });
  field.addEventListener('input', show);
  show();
  return show;
}

export function wireSchemeSave(doc: Document, parts: SchemeSaveParts): { refresh(): void } {
  const field = byId<HTMLInputElement>(doc, 'config-name');
  const save = byId(doc, 'config-save');
  const ask = byId(doc, 'config-ask');
  const question = byId(doc, 'config-ask-text');
  const replace = byId(doc, 'config-replace');
  const keepBoth = byId(doc, 'config-keep-both');
  const showCount = field ? limitName(field, byId(doc, 'config-limit'), parts.say) : () => {};
  // The name the question is about.
  let asking: string | null = null;

  const setAsking = (name: string | null): void => {
    asking = name;
    if (ask) ask.hidden = name === null;
  };
  const store = (name: string): void => {
    saveScheme(name, parts.presets(), parts.scene());
    setAsking(null);
    if (field) field.value = '';
    showCount();
    parts.saved();
    parts.say(textWith('saySchemeSaved', { name }));
    field?.focus();
  };

  save?.addEventListener('click', () => {
    const typed = field?.value.trim() ?? '';
    const stored = loadSchemes().map((s) => s.name);
    const name = typed || defaultSchemeName(text('schemeDefault'), stored);
    if (!stored.includes(name)) {
      store(name);
      return;
    }
    setAsking(name);
    const words = textWith('schemeExists', { name });
    setText(question, words);
    parts.say(words);
    replace?.focus();
  });
  replace?.addEventListener('click', () => {
    if (asking !== null) store(asking);
  });
  keepBoth?.addEventListener('click', () => {
    if (asking === null) return;
    store(
      keepBothName(
        asking,
        loadSchemes().map((s) => s.name),
      ),
    );
  });
  field?.addEventListener('input', () => setAsking(null));
  field?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    save?.click();
  });
  setAsking(null);
  return {
    refresh() {
      setText(replace, text('schemeReplace'));
      setText(keepBoth, text('schemeKeepBoth'));
      if (asking !== null) setText(question, textWith('schemeExists', { name: asking }));
      showCount();
    },
  };
}
