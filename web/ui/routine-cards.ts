// The routines in the Schemes tab: a card per routine, in the user's order,
// read afresh from storage each time the list is drawn. A card holds the
// routine's items (a scheme, how long, moved up or down or taken out),
// whether it goes around again, and Play (Stop while it runs), Rename, ↑ ↓
// and ×. An item whose scheme is gone says so and stays.
import {
  freeRoutineName,
  loadRoutines,
  loadSchemes,
  ROUTINE_MAX_BARS,
  ROUTINE_MAX_MINUTES,
  ROUTINE_MIN_MINUTES,
  saveRoutines,
  withRoutineMoved,
  withRoutineRenamed,
  type Routine,
  type RoutineItem,
} from '../storage';
import { text, textWith } from '../texts/i18n';
import { button, fullRow, make } from './dom';

export interface RoutineActions {
  play(name: string): void;
  stop(): void;
  running(): string | null;
  /** A routine deleted from its card (and can be brought back for a while). */
  removed(routine: Routine, index: number): void;
  say(message: string): void;
}

const DEFAULT_BARS = 8;

// Each change is one rewrite of the whole list, then the cards drawn anew.
function change(routines: Routine[], name: string, edit: (r: Routine) => Routine): Routine[] {
  return routines.map((r) => (r.name === name ? edit(r) : r));
}

function itemRow(
  doc: Document,
  routine: Routine,
  index: number,
  schemes: readonly string[],
  update: (edit: (items: RoutineItem[]) => RoutineItem[]) => void,
): HTMLElement {
  const item = routine.items[index]!;
  const row = make(doc, 'div', 'routine-item');
  row.setAttribute('role', 'group');
  const missing = !schemes.includes(item.scheme);
  const label = missing ? textWith('routineMissing', { name: item.scheme }) : item.scheme;
  row.setAttribute('aria-label', `${index + 1}. ${label}`);
  if (missing) row.classList.add('missing');

  const pick = make(doc, 'select', 'routine-scheme');
  pick.setAttribute('aria-label', text('routineScheme'));
  for (const name of missing ? [item.scheme, ...schemes] : schemes) {
    const option = make(doc, 'option', undefined, name === item.scheme ? label : name);
    option.value = name;
    pick.append(option);
  }
  pick.value = item.scheme;
  pick.addEventListener('change', () =>
    update((items) => items.map((it, i) => (i === index ? { ...it, scheme: pick.value } : it))),
  );

  const isBars = 'bars' in item;
  const amount = make(doc, 'input', 'routine-amount');
  amount.type = 'number';
  amount.inputMode = 'decimal';
  amount.min = String(isBars ? 1 : ROUTINE_MIN_MINUTES);
  amount.max = String(isBars ? ROUTINE_MAX_BARS : ROUTINE_MAX_MINUTES);
  amount.step = isBars ? '1' : '0.5';
  amount.value = String(isBars ? item.bars : item.minutes);
  amount.setAttribute('aria-label', text(isBars ? 'routineBars' : 'routineMinutes'));
  amount.addEventListener('change', () => {
    const n = Number(amount.value);
    if (amount.value.trim() === '' || !Number.isFinite(n)) {
      update((items) => items);
      return;
    }
    const next: RoutineItem = isBars
      ? { scheme: item.scheme, bars: n }
      : { scheme: item.scheme, minutes: n };
    update((items) => items.map((it, i) => (i === index ? next : it)));
  });

  const unit = make(doc, 'select', 'routine-unit');
  unit.setAttribute('aria-label', text('routineUnit'));
  for (const [value, key] of [
    ['bars', 'routineBars'],
    ['minutes', 'routineMinutes'],
  ] as const) {
    const option = make(doc, 'option', undefined, text(key));
    option.value = value;
    unit.append(option);
  }
  unit.value = isBars ? 'bars' : 'minutes';
  unit.addEventListener('change', () => {
    const next: RoutineItem =
      unit.value === 'minutes'
        ? { scheme: item.scheme, minutes: isBars ? 2 : item.minutes }
        : { scheme: item.scheme, bars: isBars ? item.bars : DEFAULT_BARS };
    update((items) => items.map((it, i) => (i === index ? next : it)));
  });

  const move = (by: number) => (items: RoutineItem[]) => {
    const j = index + by;
    if (j < 0 || j >= items.length) return items;
    const list = [...items];
    [list[index], list[j]] = [list[j]!, list[index]!];
    return list;
  };
  const up = button(doc, 'routine-item-up', '↑');
  up.setAttribute('aria-label', text('moveUp'));
  up.disabled = index === 0;
  up.addEventListener('click', () => update(move(-1)));
  const down = button(doc, 'routine-item-down', '↓');
  down.setAttribute('aria-label', text('moveDown'));
  down.disabled = index === routine.items.length - 1;
  down.addEventListener('click', () => update(move(1)));
  const remove = button(doc, 'remove', '×');
  remove.setAttribute('aria-label', text('routineRemoveItem'));
  remove.addEventListener('click', () => update((items) => items.filter((_, i) => i !== index)));
  row.append(pick, amount, unit, up, down, remove);
  return row;
}

function renameInPlace(
  title: HTMLElement,
  routine: Routine,
  rebuild: () => void,
  say: (message: string) => void,
): void {
  const doc = title.ownerDocument;
  const field = make(doc, 'input', 'card-title-field');
  field.type = 'text';
  field.value = routine.name;
  field.maxLength = 40;
  field.setAttribute('aria-label', `${text('rename')}: ${routine.name}`);
  title.replaceWith(field);
  field.focus();
  field.select();
  let done = false;
  const finish = (keep: boolean): void => {
    if (done) return;
    done = true;
    const to = field.value.trim();
    if (keep && to !== '' && to !== routine.name) {
      const list = loadRoutines();
      const next = withRoutineRenamed(list, routine.name, to);
      if (next !== list) {
        saveRoutines(next);
        say(textWith('sayRoutineRenamed', { name: to }));
      } else say(textWith('routineNameTaken', { name: to }));
    }
    rebuild();
  };
  field.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter' && event.key !== 'Escape') return;
    event.preventDefault();
    finish(event.key === 'Enter');
  });
  field.addEventListener('blur', () => finish(true));
}

export function buildRoutineCards(grid: HTMLElement | null, actions: RoutineActions): void {
  if (!grid) return;
  const doc = grid.ownerDocument;
  const rebuild = (): void => buildRoutineCards(grid, actions);
  const save = (list: Routine[]): void => {
    saveRoutines(list);
    rebuild();
  };
  grid.replaceChildren();
  const routines = loadRoutines();
  const schemes = loadSchemes().map((s) => s.name);

  const add = button(doc, 'routine-new', text('newRoutine'));
  add.addEventListener('click', () => {
    const list = loadRoutines();
    const name = freeRoutineName(list, text('routineDefaultName'));
    const items = schemes.length > 0 ? [{ scheme: schemes[0]!, bars: DEFAULT_BARS }] : [];
    save([...list, { name, loop: false, items }]);
  });
  const head = fullRow(make(doc, 'div', 'card-actions routine-head'));
  head.append(add);
  grid.append(head);
  if (routines.length === 0) {
    grid.append(fullRow(make(doc, 'p', 'empty', text('noRoutines'))));
    return;
  }
  const running = actions.running();
  routines.forEach((routine, at) => {
    const card = fullRow(make(doc, 'div', 'card routine-card'));
    card.setAttribute('role', 'group');
    card.setAttribute('aria-label', routine.name);
    const title = make(doc, 'div', 'card-title', routine.name);
    title.title = routine.name;
    const update = (edit: (items: RoutineItem[]) => RoutineItem[]): void =>
      save(change(loadRoutines(), routine.name, (r) => ({ ...r, items: edit(r.items) })));
    const items = make(doc, 'div', 'routine-items');
    routine.items.forEach((_, i) => items.append(itemRow(doc, routine, i, schemes, update)));
    const addItem = button(doc, 'routine-add-item', text('routineAddItem'));
    addItem.disabled = schemes.length === 0;
    addItem.addEventListener('click', () =>
      update((list) => [...list, { scheme: schemes[0]!, bars: DEFAULT_BARS }]),
    );

    const loop = make(doc, 'label', 'toggle-row');
    const box = make(doc, 'input');
    box.type = 'checkbox';
    box.className = 'routine-loop';
    box.checked = routine.loop;
    box.addEventListener('change', () =>
      save(change(loadRoutines(), routine.name, (r) => ({ ...r, loop: box.checked }))),
    );
    loop.append(box, make(doc, 'span', undefined, text('routineLoop')));

    const row = make(doc, 'div', 'card-actions');
    const isRunning = running === routine.name;
    const play = button(doc, 'open', text(isRunning ? 'routineStop' : 'routinePlay'));
    play.addEventListener('click', () => {
      if (isRunning) actions.stop();
      else actions.play(routine.name);
      rebuild();
    });
    const rename = button(doc, 'rename', text('rename'));
    rename.addEventListener('click', () => renameInPlace(title, routine, rebuild, actions.say));
    const up = button(doc, 'routine-up', '↑');
    up.setAttribute('aria-label', text('moveUp'));
    up.disabled = at === 0;
    up.addEventListener('click', () => save(withRoutineMoved(loadRoutines(), routine.name, -1)));
    const down = button(doc, 'routine-down', '↓');
    down.setAttribute('aria-label', text('moveDown'));
    down.disabled = at === routines.length - 1;
    down.addEventListener('click', () => save(withRoutineMoved(loadRoutines(), routine.name, 1)));
    const remove = button(doc, 'remove', '×');
    remove.setAttribute('aria-label', text('routineRemove'));
    remove.addEventListener('click', () => {
      const list = loadRoutines();
      const index = list.findIndex((r) => r.name === routine.name);
      if (index < 0) return;
      if (running === routine.name) actions.stop();
      saveRoutines(list.filter((r) => r.name !== routine.name));
      rebuild();
      actions.removed(list[index]!, index);
    });
    row.append(play, rename, up, down, remove);
    card.append(title, items, addItem, loop, row);
    grid.append(card);
  });
}
