// The strip beside the stage that shows, while listening is on, each of
// the player's strikes matched to a beat: a mark left of the centre line
// for early, right for late, in the colour of the ball it was matched to,
// the older ones fading; under it the figures in words. A button gives them
// all to the screen reader at once; a strike itself is never read out.
import type { ListenEvents } from '../listen/hit';
import { RECENT_COUNT, TimingTally } from '../listen/timing-stats';
import type { Emitter } from '../scene/emitter';
import { text } from '../texts/i18n';
import { byId, make, setText } from './dom';
import { timingLines, timingSummary } from './timing-words';

// The strip's half width stands for this much (s); a strike further off
// sits at its edge. A strike 100 ms off is heard as plainly wrong, so
// nothing beyond it needs telling apart.
export const STRIP_RANGE = 0.1;

/** Where a deviation's mark sits across the strip, 0 (left) to 1 (right). */
export function markPlace(deviation: number): number {
  const x = deviation / STRIP_RANGE;
  return 0.5 + Math.max(-1, Math.min(1, x)) / 2;
}

export interface TimingStrip {
  /** Listening switched on or off: the strip shows and starts afresh, or hides. */
  setActive(on: boolean): void;
  /** Hears strikes from listening; returns how to stop. */
  listenTo(events: Emitter<ListenEvents>): () => void;
  /** The figures put into the page's language again. */
  applyTexts(): void;
}

export function attachTimingStrip(
  doc: Document,
  colourOf: (ball: number) => string,
  say: (message: string) => void,
): TimingStrip {
  const panel = byId(doc, 'timing');
  const strip = byId(doc, 'timing-strip');
  const figures = byId(doc, 'timing-figures');
  const read = byId<HTMLButtonElement>(doc, 'timing-read');
  const tally = new TimingTally();
  let active = false;

  const draw = (): void => {
    if (strip) {
      const recent = tally.recent();
      const marks = recent.map((hit, i) => {
        const mark = make(doc, 'span', 'timing-mark');
        mark.style.left = `${(markPlace(hit.deviation) * 100).toFixed(2)}%`;
        mark.style.background = colourOf(hit.ball);
        // The newest whole, the oldest of RECENT_COUNT faint.
        mark.style.opacity = (1 - (recent.length - 1 - i) / RECENT_COUNT).toFixed(3);
        return mark;
      });
      strip.querySelectorAll('.timing-mark').forEach((m) => m.remove());
      strip.append(...marks);
    }
    if (figures) {
      figures.replaceChildren(...timingLines(tally).map((line) => make(doc, 'div', '', line)));
    }
  };

  const applyTexts = (): void => {
    setText(read, text('timingRead'));
    draw();
  };

  read?.addEventListener('click', () => say(timingSummary(tally)));
  applyTexts();
  return {
    setActive(on) {
      if (on === active) return;
      active = on;
      if (on) tally.clear();
      if (panel) panel.hidden = !on;
      draw();
    },
    listenTo(events) {
      return events.on('hit', (hit) => {
        if (!active) return;
        tally.add(hit);
        draw();
      });
    },
    applyTexts,
  };
}
