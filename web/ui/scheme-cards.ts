// The Schemes tab: the saved schemes, newest first, read afresh from
// storage each time the list is drawn. A scheme is renamed in place: its
// title turns into a field (Enter or leaving it keeps the new name, Escape
// keeps the old one).
import { deleteScheme, loadSchemes, renameScheme, type Scheme } from '../storage';
import { button, fullRow, make } from './dom';
import { ballCount, text, textWith } from '../texts/i18n';
import { limitName } from './scheme-save';

export interface SchemeActions {
  open(scheme: Scheme): void;
  removed(scheme: Scheme): void;
  // The list changed by a rename (or a rename ended): the cards are drawn
  // again, the focus on the card's Rename button.
  renamed(name: string): void;
  say(message: string): void;
  /** The tick that puts the scheme into an exported file, where there is one. */
  pick?: (doc: Document, scheme: Scheme) => HTMLElement;
}

function renameInPlace(title: HTMLElement, scheme: Scheme, actions: SchemeActions): void {
  const doc = title.ownerDocument;
  const field = make(doc, 'input', 'card-title-field');
  field.type = 'text';
  field.value = scheme.name;
  field.setAttribute('aria-label', `${text('rename')}: ${scheme.name}`);
  const limit = make(doc, 'p', 'name-limit');
  limit.id = 'rename-limit';
  field.setAttribute('aria-describedby', limit.id);
  limitName(field, limit, actions.say);
  title.replaceWith(field, limit);
  field.focus();
  field.select();

  let done = false;
  const finish = (keep: boolean, leaving: boolean): void => {
    if (done) return;
    const to = field.value.trim();
    if (keep && to !== '' && to !== scheme.name) {
      if (renameScheme(scheme.name, to)) {
        done = true;
        actions.say(textWith('saySchemeRenamed', { name: to }));
        actions.renamed(to);
        return;
      }
      actions.say(textWith('schemeNameTaken', { name: to }));
      // Typing on is the way out of a taken name; leaving the field drops it.
      if (!leaving) return;
    }
    done = true;
    actions.renamed(scheme.name);
  };
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    // The page's own Escape (closing the sheet) is not this one.
    event.preventDefault();
    finish(event.key === 'Enter', false);
  });
  field.addEventListener('blur', () => finish(true, true));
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
    const title = make(doc, 'div', 'card-title', scheme.name);
    // A name cut short by the card's width is whole on hover.
    title.title = scheme.name;
    const row = make(doc, 'div', 'card-actions');
    const open = button(doc, 'open', text('open'));
    open.addEventListener('click', () => actions.open(scheme));
    const rename = button(doc, 'rename', text('rename'));
    rename.addEventListener('click', () => renameInPlace(title, scheme, actions));
    const remove = button(doc, 'remove', '×');
    remove.setAttribute('aria-label', text('nameRemoveScheme'));
    remove.addEventListener('click', () => {
      deleteScheme(scheme.name);
      actions.removed(scheme);
    });
    row.append(open, rename, remove);
    let head: HTMLElement = title;
    if (actions.pick) {
      head = make(doc, 'div', 'card-head');
      head.append(actions.pick(doc, scheme), title);
    }
    card.append(head, make(doc, 'div', 'card-meta', ballCount(scheme.balls.length)), row);
    grid.append(card);
  }
}

/** The Rename button of the card of this scheme, if it is drawn. */
export function renameButton(grid: HTMLElement | null, name: string): HTMLElement | null {
  for (const card of grid?.querySelectorAll<HTMLElement>('.card') ?? []) {
    if (card.getAttribute('aria-label') === name) return card.querySelector('.rename');
  }
  return null;
}
