// The count-in's row in the Practice tab: how many bars it counts. The
// count itself is the count-in's; this only passes the choice on.
import type { CountIn } from '../playback/count-in';
import { COUNT_IN_MAX_BARS } from '../storage';
import { byId } from './dom';

export function attachCountInRow(doc: Document, countIn: CountIn): void {
  const select = byId<HTMLSelectElement>(doc, 'countin-select');
  if (!select) return;
  select.value = String(countIn.bars);
  select.addEventListener('change', () => {
    const bars = Number(select.value);
    if (Number.isInteger(bars) && bars >= 0 && bars <= COUNT_IN_MAX_BARS) countIn.setBars(bars);
  });
}
