// The Schemes tab's "Export…": a click track of the current scene or of a
// saved scheme, so many bars of the lead or minutes long, with or without
// a count-in and practice, to a sound file chosen in the desktop's save
// dialog (its name's ending chooses the format). The form shows the work
// as a progress bar with a Cancel, and says how it ended. Without a desktop
// host there is no file dialog, and the button stays hidden.
import type { SceneBall, Scheme } from '../storage';
import { parseLength } from '../export/length';
import { runExport, type ExportJob, type ExportOutcome } from '../export/export-run';
import { text, textWith } from '../texts/i18n';
import { byId, setText } from './dom';
import type { HostExport } from './host-export';

/** What an export reads of the page when it starts. */
export interface ExportSources {
  currentScene(): SceneBall[];
  schemes(): readonly Scheme[];
  /** The count-in's own setting, the form's first choice. */
  countInBars(): number;
  /** Everything of the job but what the form chooses. */
  job(): Omit<
    ExportJob,
    'balls' | 'length' | 'bits' | 'countInBars' | 'practice' | 'title' | 'suggestedName'
  >;
}

export interface ExportControls {
  applyTexts(): void;
}

const CURRENT = '';

export function wireExport(
  doc: Document,
  host: HostExport | null,
  sources: ExportSources,
): ExportControls {
  const toggle = byId<HTMLButtonElement>(doc, 'export-track');
  const form = byId(doc, 'export-form');
  const what = byId<HTMLSelectElement>(doc, 'export-what');
  const lengthField = byId<HTMLInputElement>(doc, 'export-length');
  const unit = byId<HTMLSelectElement>(doc, 'export-unit');
  const countIn = byId<HTMLSelectElement>(doc, 'export-countin');
  const practice = byId<HTMLInputElement>(doc, 'export-practice');
  const bits = byId<HTMLSelectElement>(doc, 'export-bits');
  const start = byId<HTMLButtonElement>(doc, 'export-start');
  const cancel = byId<HTMLButtonElement>(doc, 'export-cancel');
  const bar = byId<HTMLProgressElement>(doc, 'export-progress');
  const status = byId(doc, 'export-status');
  let running: AbortController | null = null;

  const fillWhat = (): void => {
    if (!what) return;
    const chosen = what.value;
    what.replaceChildren();
    const add = (value: string, label: string): void => {
      const option = doc.createElement('option');
      option.value = value;
      option.textContent = label;
      what.append(option);
    };
    add(CURRENT, text('exportCurrent'));
    // A scheme's option is its name behind a mark no name can start with,
    // so that no scheme is taken for the current scene.
    for (const scheme of sources.schemes()) {
      add('#' + scheme.name, textWith('exportSchemeOption', { name: scheme.name }));
    }
    what.value = [...what.options].some((o) => o.value === chosen) ? chosen : CURRENT;
  };

  const applyTexts = (): void => {
    if (form && !form.hidden) fillWhat();
  };

  const showProgress = (done: number | null): void => {
    if (bar) {
      bar.hidden = done === null;
      bar.value = done ?? 0;
    }
    if (done !== null)
      setText(status, textWith('exportProgress', { percent: Math.floor(done * 100) }));
    if (start) start.disabled = done !== null;
    if (cancel) cancel.hidden = done === null;
  };

  const said = (outcome: ExportOutcome): string => {
    switch (outcome.outcome) {
      case 'saved':
        return textWith('exportSaved', { seconds: outcome.seconds.toFixed(1), path: outcome.path });
      case 'cancelled':
        return text('exportCancelled');
      case 'failed':
        return outcome.reason === 'unknownFormat'
          ? text('exportUnknownFormat')
          : textWith('exportFailed', { reason: outcome.reason });
    }
  };

  const begin = (): void => {
    if (!host || running) return;
    const length = parseLength(unit?.value ?? 'bars', lengthField?.value ?? '');
    if (!length) {
      setText(status, text('exportBadLength'));
      return;
    }
    const choice = what?.value ?? CURRENT;
    const scheme = sources.schemes().find((s) => '#' + s.name === choice);
    const balls = scheme ? scheme.balls : sources.currentScene();
    if (balls.length === 0) {
      setText(status, text('exportNoBalls'));
      return;
    }
    const job: ExportJob = {
      ...sources.job(),
      balls,
      length,
      bits: bits?.value === '24' ? 24 : 16,
      countInBars: Number(countIn?.value ?? 0) || 0,
      practice: practice?.checked ?? false,
      title: text('exportDialogTitle'),
      suggestedName: (scheme?.name ?? 'Zendula') + '.wav',
    };
    const abort = new AbortController();
    running = abort;
    setText(status, '');
    showProgress(0);
    void runExport(host, job, showProgress, abort.signal)
      .then((outcome) => {
        showProgress(null);
        setText(status, said(outcome));
      })
      .finally(() => {
        running = null;
      });
  };

  if (host && toggle && form) {
    toggle.hidden = false;
    toggle.addEventListener('click', () => {
      form.hidden = !form.hidden;
      toggle.setAttribute('aria-expanded', String(!form.hidden));
      if (form.hidden) return;
      fillWhat();
      if (countIn && !running) countIn.value = String(sources.countInBars());
    });
    start?.addEventListener('click', begin);
    cancel?.addEventListener('click', () => running?.abort());
  } else if (toggle) {
    toggle.hidden = true;
  }
  return { applyTexts };
}
