// The Sets tab: a card for every starter set, in table order.
import { button, make } from './dom';
import { ballCount, text } from '../texts/i18n';
import { STARTER_SETS, type StarterSet } from './starter-sets';

export function buildSetCards(grid: HTMLElement | null, open: (set: StarterSet) => void): void {
  if (!grid) return;
  const doc = grid.ownerDocument;
  grid.replaceChildren();
  for (const set of STARTER_SETS) {
    // A group named by the set: its Open button then says what it opens.
    const card = make(doc, 'div', 'card');
    card.setAttribute('role', 'group');
    card.setAttribute('aria-label', text(set.nameKey));
    const actions = make(doc, 'div', 'card-actions');
    const openButton = button(doc, 'open', text('open'));
    openButton.addEventListener('click', () => open(set));
    actions.append(openButton);
    card.append(
      make(doc, 'div', 'card-title', text(set.nameKey)),
      make(doc, 'div', 'card-meta', ballCount(set.balls.length)),
      actions,
    );
    grid.append(card);
  }
}
