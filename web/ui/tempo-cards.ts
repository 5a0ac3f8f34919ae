// The Tempos tab: the favourite tempos as editable cards and, in musical
// mode, the classic metronome scale under them. The favourites are a stored
// list only; choosing a scale tempo is what gives the balls a tempo.
import { clampTempo } from '../storage';
import { MAELZEL_TEMPOS, tempoName } from '../stage/scales';
import { button, fullRow, make } from './dom';
import { text, textWith } from '../texts/i18n';
import type { MenuInterface } from './menu-interface';

export interface TempoCardsContext {
  menu: MenuInterface;
  favourites: number[]; // edited in place
  rebuild(): void;
}

function tempoCard(doc: Document, j: number, ctx: TempoCardsContext): HTMLElement {
  const card = make(doc, 'div', 'card tempo-card');
  const input = make(doc, 'input');
  input.type = 'number';
  input.min = '1';
  input.max = '300';
  input.inputMode = 'numeric';
  input.value = String(ctx.favourites[j]);
  input.setAttribute('aria-label', textWith('nameFavouriteTempo', { number: j + 1 }));
  input.addEventListener('change', () => {
    const bpm = clampTempo(Number(input.value));
    ctx.favourites[j] = bpm;
    input.value = String(bpm);
    ctx.menu.onPresets([...ctx.favourites]);
  });
  const remove = button(doc, 'icon-remove', '×');
  remove.setAttribute('aria-label', text('nameRemoveTempo'));
  remove.addEventListener('click', () => {
    ctx.favourites.splice(j, 1);
    ctx.rebuild();
    ctx.menu.onPresets([...ctx.favourites]);
  });
  card.append(input, make(doc, 'span', 'tempo-unit', text('tempoUnit')), remove);
  return card;
}

export function buildTempoCards(grid: HTMLElement | null, ctx: TempoCardsContext): void {
  if (!grid) return;
  const doc = grid.ownerDocument;
  grid.replaceChildren();
  if (ctx.favourites.length === 0) grid.append(fullRow(make(doc, 'p', 'empty', text('noTempos'))));
  ctx.favourites.forEach((_, j) => grid.append(tempoCard(doc, j, ctx)));
  if (!ctx.menu.getMusical()) return;
  grid.append(fullRow(make(doc, 'p', 'panel-hint', text('scaleHint'))));
  for (const bpm of MAELZEL_TEMPOS) {
    const choice = button(doc, 'open', `${bpm} · ${tempoName(bpm)}`);
    choice.addEventListener('click', () => ctx.menu.onTempoForAll(bpm));
    // An action row of its own gives the button the look of the cards'
    // Open buttons.
    const row = make(doc, 'div', 'card-actions');
    row.append(choice);
    grid.append(row);
  }
}
