// The notice shown after a delete: what went, and an Undo button. It goes
// by itself once the deletion can no longer be undone. The same box tells,
// without the button, what a key switched that the screen shows nowhere else.
import { byId } from './dom';
import { text } from '../texts/i18n';
import type { UndoNotice } from './undo';

export interface PageNotice extends UndoNotice {
  tell(message: string, seconds: number): void;
}

export function makeUndoNotice(doc: Document, undo: () => void): PageNotice {
  const box = byId(doc, 'undo-notice');
  const message = byId(doc, 'undo-text');
  const button = byId(doc, 'undo-btn');
  button?.addEventListener('click', () => undo());
  let timer: ReturnType<typeof setTimeout> | null = null;
  const hide = (): void => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (box) box.hidden = true;
  };
  const open = (words: string, seconds: number, undoable: boolean): void => {
    if (!box) return;
    if (message) message.textContent = words;
    if (button) {
      button.textContent = text('undo');
      button.hidden = !undoable;
    }
    box.hidden = false;
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(hide, seconds * 1000);
  };
  return {
    show: (words, seconds) => open(words, seconds, true),
    tell: (words, seconds) => open(words, seconds, false),
    hide,
  };
}
