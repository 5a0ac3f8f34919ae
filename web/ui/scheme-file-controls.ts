// The Schemes tab's "Export schemes…" and "Import…": a tick on each scheme
// card for what goes into the file (every scheme at first), the question
// asked on a name clash, and the line that says how it went. Without a
// desktop host there is no file dialog, and the buttons stay hidden.
import type { Scheme } from '../storage';
import type { ClashChoice } from '../storage/scheme-file';
import { text, textWith } from '../texts/i18n';
import { byId, make, setText } from './dom';
import type { HostFiles } from './host-files';
import { exportSchemes, importSchemes } from './scheme-transfer';

export interface SchemeFileControls {
  /** Whether the cards show the tick for the file. */
  readonly available: boolean;
  /** A tick for this scheme's card: in the file or not. */
  pick(doc: Document, scheme: Scheme): HTMLElement;
  /** Puts the texts into the buttons and the question. */
  applyTexts(): void;
}

const CLASH_BUTTONS: readonly (readonly [id: string, choice: ClashChoice])[] = [
  ['clash-replace', 'replace'],
  ['clash-keep-both', 'keepBoth'],
  ['clash-skip', 'skip'],
];

export function wireSchemeFiles(
  doc: Document,
  files: HostFiles | null,
  rebuildSchemes: () => void,
): SchemeFileControls {
  const exportButton = byId<HTMLButtonElement>(doc, 'schemes-export');
  const importButton = byId<HTMLButtonElement>(doc, 'schemes-import');
  const status = byId(doc, 'scheme-file-status');
  const clash = byId(doc, 'scheme-clash');
  const clashText = byId(doc, 'scheme-clash-text');
  // The names left out of the next file; a new scheme goes in.
  const leftOut = new Set<string>();
  let busy = false;

  const applyTexts = (): void => {
    setText(exportButton, text('exportSchemes'));
    setText(importButton, text('importSchemes'));
    setText(byId(doc, 'clash-replace'), text('clashReplace'));
    setText(byId(doc, 'clash-keep-both'), text('clashKeepBoth'));
    setText(byId(doc, 'clash-skip'), text('clashSkip'));
  };

  const ask = (name: string): Promise<ClashChoice> =>
    new Promise((resolve) => {
      if (!clash) return resolve('skip');
      setText(clashText, textWith('schemeClash', { name }));
      clash.hidden = false;
      // The three answers listen for this question only.
      const question = new AbortController();
      for (const [id, choice] of CLASH_BUTTONS) {
        byId(doc, id)?.addEventListener(
          'click',
          () => {
            question.abort();
            clash.hidden = true;
            resolve(choice);
          },
          { signal: question.signal },
        );
      }
      byId(doc, CLASH_BUTTONS[0]![0])?.focus();
    });

  // One file at a time: the desktop shows one dialog, and a question on a
  // clash belongs to the import that asked it.
  const run = (work: () => Promise<string | null>): void => {
    if (busy) return;
    busy = true;
    setText(status, '');
    void work()
      .then((message) => {
        if (message !== null) setText(status, message);
        rebuildSchemes();
      })
      .finally(() => {
        busy = false;
      });
  };

  if (files) {
    const row = byId(doc, 'scheme-file');
    if (row) row.hidden = false;
    exportButton?.addEventListener('click', () =>
      run(() => exportSchemes(files, (s) => !leftOut.has(s.name), Date.now())),
    );
    importButton?.addEventListener('click', () => run(() => importSchemes(files, ask)));
  }

  const pick = (cardDoc: Document, scheme: Scheme): HTMLElement => {
    const label = make(cardDoc, 'label', 'card-pick');
    const box = make(cardDoc, 'input');
    box.type = 'checkbox';
    box.checked = !leftOut.has(scheme.name);
    box.setAttribute('aria-label', textWith('nameExportScheme', { name: scheme.name }));
    box.addEventListener('change', () => {
      if (box.checked) leftOut.delete(scheme.name);
      else leftOut.add(scheme.name);
    });
    label.append(box);
    return label;
  };

  applyTexts();
  return { available: files !== null, pick, applyTexts };
}
