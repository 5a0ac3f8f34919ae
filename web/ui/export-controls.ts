// The Schemes tab's "Export…": a click track of the current scene, of a
// saved scheme (so many bars of the lead or minutes long) or of a routine
// (its whole length, once through), with or without a count-in and
// practice, to a sound or MIDI file chosen in the desktop's save dialog
// (its name's ending chooses the format). Random silence draws from the
// seed in the form, a new one each time the form opens, and the seed is
// said with the file made, so that the same file can be made again. The
// form shows the work as a progress bar with a Cancel, and says how it
// ended. Without a desktop host there is no file dialog, and the button
// stays hidden.
import type { Routine, SceneBall, Scheme } from '../storage';
import { parseLength, type ExportLength } from '../export/length';
import { newSeed, parseSeed } from '../export/seed';
import { runExport, type ExportJob, type ExportOutcome } from '../export/export-run';
import { text, textWith } from '../texts/i18n';
import { byId, setText } from './dom';
import type { HostExport } from './host-export';

/** What an export reads of the page when it starts. */
export interface ExportSources {
  currentScene(): SceneBall[];
  schemes(): readonly Scheme[];
  routines(): readonly Routine[];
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
// Marks no name can start with, so that no scheme is taken for the current
// scene, nor a routine for a scheme.
const SCHEME_MARK = '#';
const ROUTINE_MARK = '@';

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
  const seedField = byId<HTMLInputElement>(doc, 'export-seed');
  const whole = byId<HTMLOptionElement>(doc, 'export-unit-whole');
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
    for (const scheme of sources.schemes()) {
      add(SCHEME_MARK + scheme.name, textWith('exportSchemeOption', { name: scheme.name }));
    }
    for (const routine of sources.routines()) {
      add(ROUTINE_MARK + routine.name, textWith('exportRoutineOption', { name: routine.name }));
    }
    what.value = [...what.options].some((o) => o.value === chosen) ? chosen : CURRENT;
    followWhat();
  };

  const chosenRoutine = (): Routine | null => {
    const choice = what?.value ?? CURRENT;
    return sources.routines().find((r) => ROUTINE_MARK + r.name === choice) ?? null;
  };

  // A routine lasts its whole length; a scene or scheme as long as asked.
  const followWhat = (): void => {
    const routine = chosenRoutine() !== null;
    if (whole) whole.hidden = !routine;
    if (lengthField) lengthField.disabled = routine;
    if (unit) {
      if (routine) unit.value = 'whole';
      else if (unit.value === 'whole') unit.value = 'bars';
      unit.disabled = routine;
    }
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
      case 'saved': {
        const seconds = outcome.seconds.toFixed(1);
        return outcome.seed === undefined
          ? textWith('exportSaved', { seconds, path: outcome.path })
          : textWith('exportSavedSeed', { seconds, path: outcome.path, seed: outcome.seed });
      }
      case 'cancelled':
        return text('exportCancelled');
      case 'failed':
        switch (outcome.reason) {
          case 'unknownFormat':
            return text('exportUnknownFormat');
          case 'tooLong':
            return text('midiFileTooLong');
          case 'routineMidi':
            return text('exportRoutineMidi');
          default:
            return textWith('exportFailed', { reason: outcome.reason });
        }
    }
  };

  const begin = (): void => {
    if (!host || running) return;
    const routine = chosenRoutine();
    const length: ExportLength | null = routine
      ? { unit: 'whole' }
      : parseLength(unit?.value ?? 'bars', lengthField?.value ?? '');
    if (!length) {
      setText(status, text('exportBadLength'));
      return;
    }
    const withPractice = practice?.checked ?? false;
    const seed = parseSeed(seedField?.value ?? '');
    if (withPractice && seed === null) {
      setText(status, text('exportBadSeed'));
      return;
    }
    const choice = what?.value ?? CURRENT;
    const scheme = sources.schemes().find((s) => SCHEME_MARK + s.name === choice);
    const schemes = sources.schemes();
    // A routine starts with its first item whose scheme is saved.
    const first = routine
      ? routine.items.map((i) => schemes.find((s) => s.name === i.scheme)).find((s) => s)
      : undefined;
    const balls = routine ? (first?.balls ?? []) : scheme ? scheme.balls : sources.currentScene();
    if (balls.length === 0) {
      setText(status, text('exportNoBalls'));
      return;
    }
    const job: ExportJob = {
      ...sources.job(),
      balls,
      ...(routine ? { routine: { routine, schemes } } : {}),
      length,
      bits: bits?.value === '24' ? 24 : 16,
      countInBars: Number(countIn?.value ?? 0) || 0,
      practice: withPractice,
      ...(seed === null ? {} : { seed }),
      title: text('exportDialogTitle'),
      suggestedName: (routine?.name ?? scheme?.name ?? 'Zendula') + '.wav',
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
      if (seedField && !running) seedField.value = String(newSeed());
    });
    what?.addEventListener('change', followWhat);
    // The seed matters only with practice, which brings random silence.
    const seedRow = byId(doc, 'export-seed-row');
    practice?.addEventListener('change', () => {
      if (seedRow) seedRow.hidden = !practice.checked;
    });
    start?.addEventListener('click', begin);
    cancel?.addEventListener('click', () => running?.abort());
  } else if (toggle) {
    toggle.hidden = true;
  }
  return { applyTexts };
}
