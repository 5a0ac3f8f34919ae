// Every select of the page opens the page's own list instead of the
// engine's: WebKitGTK draws a select's list as a light desktop menu over
// the dark sheet. The select itself stays what it was (its value, its name
// for a screen reader, its arrow keys while closed, its change events),
// and the focus stays on it while its list is open: the list is named to
// a screen reader as the select's and follows the keys as the engine's
// would. Listening on the document, it serves selects added at any time.
import { listKey, placeList, typedMatch } from './option-list';

// Letters typed within this long of each other make one word.
const TYPED_WORD_MS = 700;

interface OpenList {
  select: HTMLSelectElement;
  list: HTMLElement;
  items: HTMLElement[];
  active: number;
  typed: string;
  typedAt: number;
}

function opensList(el: EventTarget | null): el is HTMLSelectElement {
  return el instanceof HTMLSelectElement && !el.disabled && !el.multiple && el.size <= 1;
}

// The select's name as its label gives it, for the list that belongs to it.
function nameOf(select: HTMLSelectElement): string {
  const doc = select.ownerDocument;
  const label = select.getAttribute('aria-label');
  if (label) return label;
  const ids = select.getAttribute('aria-labelledby')?.split(/\s+/) ?? [];
  const named = ids.map((id) => doc.getElementById(id)?.textContent?.trim() ?? '').join(' ');
  return named.trim() || (select.labels?.[0]?.textContent?.trim() ?? '');
}

let lists = 0;

export function installSelectLists(doc: Document): void {
  const view = doc.defaultView;
  let open: OpenList | null = null;

  const highlight = (index: number): void => {
    if (!open) return;
    open.items[open.active]?.classList.remove('active');
    open.active = index;
    const item = open.items[index];
    if (!item) return;
    item.classList.add('active');
    open.select.setAttribute('aria-activedescendant', item.id);
    item.scrollIntoView({ block: 'nearest' });
  };

  const close = (): void => {
    if (!open) return;
    const { select, list } = open;
    open = null;
    list.remove();
    select.setAttribute('aria-expanded', 'false');
    select.removeAttribute('aria-activedescendant');
    select.removeAttribute('aria-controls');
  };

  // As the engine's list does: a new choice is an input and a change.
  const choose = (index: number): void => {
    if (!open) return;
    const { select } = open;
    const changed = index !== select.selectedIndex;
    close();
    if (!changed) return;
    select.selectedIndex = index;
    select.dispatchEvent(new Event('input', { bubbles: true }));
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };

  const show = (select: HTMLSelectElement): void => {
    close();
    const id = `option-list-${++lists}`;
    const list = doc.createElement('div');
    list.className = 'option-list';
    list.id = id;
    list.setAttribute('role', 'listbox');
    list.setAttribute('aria-label', nameOf(select));
    const options = [...select.options];
    const items = options.map((option, i) => {
      const item = doc.createElement('div');
      item.id = `${id}-${i}`;
      item.setAttribute('role', 'option');
      item.setAttribute('aria-selected', String(i === select.selectedIndex));
      if (option.disabled) item.setAttribute('aria-disabled', 'true');
      item.textContent = option.text;
      item.addEventListener('mousemove', () => {
        if (open && i !== open.active && !option.disabled) highlight(i);
      });
      item.addEventListener('click', () => {
        if (!option.disabled) choose(i);
      });
      return item;
    });
    list.append(...items);
    // A press in the list keeps the focus on the select.
    list.addEventListener('mousedown', (event) => event.preventDefault());
    // Inside the select's dialog, so that a modal sheet does not hide it
    // from a screen reader.
    (select.closest<HTMLElement>('[role="dialog"]') ?? doc.body).append(list);

    const anchor = select.getBoundingClientRect();
    const natural = { width: list.offsetWidth, height: list.scrollHeight };
    const place = placeList(anchor, natural, {
      width: doc.documentElement.clientWidth,
      height: doc.documentElement.clientHeight,
    });
    list.style.minWidth = `${place.minWidth}px`;
    list.style.maxHeight = `${place.maxHeight}px`;
    list.style.left = `${place.left}px`;
    list.style.top = `${place.top}px`;
    // A filter or transform on an ancestor makes it the list's frame in
    // place of the window: whatever the frame, the list lands where placed.
    const landed = list.getBoundingClientRect();
    list.style.left = `${2 * place.left - landed.left}px`;
    list.style.top = `${2 * place.top - landed.top}px`;

    select.setAttribute('aria-expanded', 'true');
    select.setAttribute('aria-controls', id);
    open = { select, list, items, active: -1, typed: '', typedAt: 0 };
    highlight(Math.max(0, select.selectedIndex));
  };

  doc.addEventListener(
    'mousedown',
    (event) => {
      const target = event.target;
      if (open && target instanceof Node && open.list.contains(target)) return;
      const select = target instanceof Element ? target.closest('select') : null;
      const wasOpenFor = open?.select;
      close();
      if (event.button !== 0 || !opensList(select)) return;
      // The engine's own list never opens.
      event.preventDefault();
      select.focus();
      if (wasOpenFor !== select) show(select);
    },
    true,
  );

  doc.addEventListener(
    'keydown',
    (event) => {
      if (event.ctrlKey || event.metaKey || event.isComposing) return;
      if (!open) {
        const select = event.target;
        const opener =
          event.key === 'F4' ||
          event.key === 'Enter' ||
          event.key === ' ' ||
          (event.altKey && (event.key === 'ArrowDown' || event.key === 'ArrowUp'));
        if (!opener || !opensList(select)) return;
        event.preventDefault();
        event.stopPropagation();
        show(select);
        return;
      }
      if (!open.select.isConnected || doc.activeElement !== open.select) {
        close();
        return;
      }
      const enabled = [...open.select.options].map((o) => !o.disabled);
      const visible = Math.max(
        1,
        Math.floor(open.list.clientHeight / (open.items[0]?.offsetHeight || 1)),
      );
      const action = listKey(event.key, open.active, enabled, visible - 1);
      if (action.type === 'pass' && event.key.length === 1 && !event.altKey) {
        const now = event.timeStamp;
        open.typed = now - open.typedAt < TYPED_WORD_MS ? open.typed + event.key : event.key;
        open.typedAt = now;
        const labels = [...open.select.options].map((o) => o.text);
        const to = typedMatch(labels, enabled, open.active, open.typed);
        if (to !== null) highlight(to);
        event.preventDefault();
        event.stopPropagation();
        return;
      }
      if (action.type === 'pass') return;
      // Tab closes the list and goes on to the next stop as usual; the
      // other keys are the list's alone (Escape does not close the sheet).
      if (event.key !== 'Tab') {
        event.preventDefault();
        event.stopPropagation();
      }
      if (action.type === 'move') highlight(action.to);
      else if (action.type === 'choose') choose(action.index);
      else close();
    },
    true,
  );

  // The list stays by its select: anything that moves the select away
  // closes it.
  doc.addEventListener('focusout', (event) => {
    if (open && event.target === open.select) close();
  });
  doc.addEventListener(
    'scroll',
    (event) => {
      if (open && event.target !== open.list) close();
    },
    true,
  );
  view?.addEventListener('resize', close);
}
