// The Schemes tab: the saved schemes, newest first, read afresh from
// storage each time the list is drawn.
import { deleteScheme, loadSchemes, type Scheme } from '../storage';
import { button, fullRow, make } from './dom';
import { ballCount, text } from '../texts/i18n';

export interface SchemeActions {
  open(scheme: Scheme): void;
  removed(scheme: Scheme): void;
  /** The tick that puts the scheme into an exported file, where there is one. */
  pick?: (doc: Document, scheme: Scheme) => HTMLElement;
}

export function buildSchemeCards(grid: HTMLElement | null, actions: SchemeActions): void {
  if (!grid) return;
  const doc = grid.ownerDocument;
  grid.replaceChildren();
  const schemes = loadSchemes();
  if (schemes.length === 0) {
    grid.append(fullRow(make(doc, 'p', 'empty', text('noSchemes'))));
    return;
  }
  for (const scheme of schemes) {
    // A group named by the scheme: its Open button then says what it opens.
    const card = make(doc, 'div', 'card');
    card.setAttribute('role', 'group');
    card.setAttribute('aria-label', scheme.name);
    const row = make(doc, 'div', 'card-actions');
    const open = button(doc, 'open', text('open'));
    open.addEventListener('click', () => actions.open(scheme));
    const remove = button(doc, 'remove', '×');
    remove.setAttribute('aria-label', text('nameRemoveScheme'));
    remove.addEventListener('click', () => {
      deleteScheme(scheme.name);
      actions.removed(scheme);
    });
    row.append(open, remove);
    let head: HTMLElement = make(doc, 'div', 'card-title', scheme.name);
    if (actions.pick) {
      const title = head;
      head = make(doc, 'div', 'card-head');
      head.append(actions.pick(doc, scheme), title);
    }
    card.append(head, make(doc, 'div', 'card-meta', ballCount(scheme.balls.length)), row);
    grid.append(card);
  }
}
