// The page is an app's window, not a document: text is selected (and
// Ctrl+A selects all) only inside the fields that take typed text, and
// nothing on it can be dragged away as a link, an image or a text.

/** Whether the element takes typed text, where selecting belongs. */
export function takesText(el: EventTarget | null): boolean {
  if (!(el instanceof Element)) return false;
  const field = el.closest('input, textarea, [contenteditable]');
  if (!field) return false;
  if (field instanceof HTMLInputElement) {
    return ['text', 'number', 'search', 'email', 'url', 'tel', 'password'].includes(field.type);
  }
  return (
    !(field instanceof HTMLElement) ||
    field.isContentEditable ||
    field instanceof HTMLTextAreaElement
  );
}

export function guardPage(doc: Document): void {
  doc.addEventListener('selectstart', (event) => {
    if (!takesText(event.target)) event.preventDefault();
  });
  doc.addEventListener('dragstart', (event) => {
    if (!takesText(event.target)) event.preventDefault();
  });
  doc.addEventListener(
    'keydown',
    (event) => {
      const all =
        (event.ctrlKey || event.metaKey) &&
        !event.altKey &&
        !event.shiftKey &&
        (event.key === 'a' || event.key === 'A' || event.code === 'KeyA');
      if (all && !takesText(doc.activeElement)) event.preventDefault();
    },
    true,
  );
}
