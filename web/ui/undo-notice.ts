// The notice shown after a delete: what went, and an Undo button. It goes
// by itself once the deletion can no longer be undone.
import { byId } from './dom';
import { text } from '../texts/i18n';
import type { UndoNotice } from './undo';

export function makeUndoNotice(doc: Document, undo: () => void): UndoNotice {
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
  return {
    show(words, seconds) {
      if (!box) return;
      if (message) message.textContent = words;
      if (button) button.textContent = text('undo');
      box.hidden = false;
      if (timer !== null) clearTimeout(timer);
      timer = setTimeout(hide, seconds * 1000);
    },
    hide,
  };
}
