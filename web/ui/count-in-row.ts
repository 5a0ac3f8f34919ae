// The count-in's controls: its row in the Practice tab (how many bars) and
// its number, large on the stage while it counts. The count itself is the
// count-in's; this only shows it and passes the choice on.
import type { CountIn } from '../playback/count-in';
import { COUNT_IN_MAX_BARS } from '../storage';
import { byId } from './dom';

export interface CountInRow {
  sync(): void;
}

export function attachCountIn(doc: Document, countIn: CountIn): CountInRow {
  const select = byId<HTMLSelectElement>(doc, 'countin-select');
  select?.addEventListener('change', () => {
    const bars = Number(select.value);
    if (Number.isInteger(bars) && bars >= 0 && bars <= COUNT_IN_MAX_BARS) countIn.setBars(bars);
  });
  const shown = byId(doc, 'count-in');
  countIn.events.on('shown', ({ count }) => {
    if (shown) shown.textContent = count === null ? '' : String(count);
  });
  const sync = (): void => {
    if (select) select.value = String(countIn.bars);
  };
  sync();
  return { sync };
}
