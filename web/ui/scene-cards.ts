// The Scene tab: one editor card per ball. The cards show what they were
// built with; an edit goes to the stage and the card is not rebuilt.
import { clampTempo } from '../storage';
import { shownTempo, TONE_COUNT } from '../stage/scales';
import { VOICINGS, MATERIAL_COUNT } from '../audio/clamps';
import { fullRow, make } from './dom';
import { materialName, noteName, text, voicingName, type TextKey } from '../texts/i18n';
import { NO_TEMPO } from './ball-info';
import type { BallSummary, MenuInterface } from './menu-interface';

const AUTO = -1;
const MAX_OFFSET = 0.9;

// The control is named by its label's word; the card, a group named by its
// title, tells a reader which ball the field belongs to.
function fieldRow(doc: Document, key: TextKey, control: HTMLElement): HTMLElement {
  const row = make(doc, 'div', 'field-row');
  control.setAttribute('aria-label', text(key));
  row.append(make(doc, 'span', 'field-label', text(key)), control);
  return row;
}

function numberField(doc: Document, min: number, max: number, value: number, step?: number) {
  const input = make(doc, 'input');
  input.type = 'number';
  input.min = String(min);
  input.max = String(max);
  if (step !== undefined) input.step = String(step);
  else input.inputMode = 'numeric';
  input.value = String(value);
  return input;
}

function selector(
  doc: Document,
  options: readonly [value: number, label: string][],
  value: number,
) {
  const select = make(doc, 'select');
  for (const [v, label] of options) {
    const option = make(doc, 'option', undefined, label);
    option.value = String(v);
    select.append(option);
  }
  select.value = String(value);
  return select;
}

const indices = (count: number): number[] => Array.from({ length: count }, (_, i) => i);

function sceneCard(doc: Document, ball: BallSummary, i: number, menu: MenuInterface): HTMLElement {
  const card = make(doc, 'div', 'card');
  const title = `${text('ballLabel')} ${i + 1}`;
  card.setAttribute('role', 'group');
  card.setAttribute('aria-label', title);
  card.append(make(doc, 'div', 'card-title', title));

  const tempo = numberField(doc, 1, 300, Number(shownTempo(ball.bpm)));
  if (ball.noTempo) {
    // An empty field shows the dash; typing a tempo gives the ball one.
    tempo.value = '';
    tempo.placeholder = NO_TEMPO;
  }
  tempo.addEventListener('change', () => {
    // An emptied field counts as 0; typed values are clamped, not refused.
    const bpm = clampTempo(Number(tempo.value));
    tempo.value = String(bpm);
    menu.onEditBall(i, { bpm });
    // In musical mode the ball snaps to the classic scale: show what it plays.
    const taken = menu.getSceneBalls()[i]?.bpm;
    if (taken !== undefined) tempo.value = shownTempo(taken);
  });

  const tones: [number, string][] = [
    [AUTO, text('toneAuto')],
    ...indices(TONE_COUNT).map((k): [number, string] => [k, noteName(k)]),
  ];
  // The note the ball sounds; Auto only for one never given a tempo, whose
  // tone comes from its thread once it is pulled.
  const tone = selector(doc, tones, ball.note ?? (ball.noTempo ? AUTO : ball.tone));
  tone.addEventListener('change', () => {
    const v = Number(tone.value);
    menu.onEditBall(i, { note: v < 0 ? null : v });
  });

  const material = selector(
    doc,
    indices(MATERIAL_COUNT).map((k) => [k, materialName(k)]),
    ball.material,
  );
  material.addEventListener('change', () =>
    menu.onEditBall(i, { material: Number(material.value) }),
  );

  const chord = selector(
    doc,
    indices(VOICINGS.length).map((k) => [k, voicingName(k)]),
    ball.voicing,
  );
  chord.addEventListener('change', () => menu.onEditBall(i, { voicing: Number(chord.value) }));

  const entry = numberField(doc, 0, MAX_OFFSET, ball.offset, 0.05);
  entry.addEventListener('change', () => {
    const n = Number(entry.value);
    const offset = Number.isFinite(n) ? Math.min(Math.max(n, 0), MAX_OFFSET) : 0;
    menu.onEditBall(i, { offset });
  });

  // One grid for the card's rows, so that its labels share a column.
  const fields = make(doc, 'div', 'field-grid');
  fields.append(
    fieldRow(doc, 'fieldTempo', tempo),
    fieldRow(doc, 'fieldTone', tone),
    fieldRow(doc, 'fieldInstrument', material),
    fieldRow(doc, 'fieldChord', chord),
    fieldRow(doc, 'fieldEntry', entry),
  );
  card.append(fields);
  return card;
}

export function buildSceneCards(grid: HTMLElement | null, menu: MenuInterface): void {
  if (!grid) return;
  const doc = grid.ownerDocument;
  grid.replaceChildren();
  const balls = menu.getSceneBalls();
  if (balls.length === 0) {
    grid.append(fullRow(make(doc, 'p', 'empty', text('noSchemes'))));
    return;
  }
  balls.forEach((ball, i) => grid.append(sceneCard(doc, ball, i, menu)));
}
