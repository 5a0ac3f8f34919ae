// Small helpers for the page's elements. A missing element is not an error:
// the control it belongs to simply has no behaviour.

export function byId<T extends HTMLElement = HTMLElement>(doc: Document, id: string): T | null {
  return doc.getElementById(id) as T | null;
}

export function make<K extends keyof HTMLElementTagNameMap>(
  doc: Document,
  tag: K,
  className?: string,
  content?: string,
): HTMLElementTagNameMap[K] {
  const el = doc.createElement(tag);
  if (className) el.className = className;
  if (content !== undefined) el.textContent = content;
  return el;
}

export function button(doc: Document, className: string, content: string): HTMLButtonElement {
  const el = make(doc, 'button', className, content);
  el.type = 'button';
  return el;
}

export function setText(el: Element | null, content: string): void {
  if (el) el.textContent = content;
}

/** Text with its line feeds shown as line breaks. */
export function setLines(el: Element | null, content: string): void {
  if (!el) return;
  const doc = el.ownerDocument;
  el.replaceChildren();
  content.split('\n').forEach((line, i) => {
    if (i > 0) el.append(doc.createElement('br'));
    el.append(doc.createTextNode(line));
  });
}

/** A line that spans the whole grid instead of taking one of its cells. */
export function fullRow<T extends HTMLElement>(el: T): T {
  el.style.gridColumn = '1 / -1';
  return el;
}

/**
 * Gives the keyboard's focus to the stage, as a desktop app's keys go back
 * to its main view once a menu or pop-up closes: Space there pauses.
 */
export function focusStage(doc: Document): void {
  doc.getElementById('stage')?.focus({ preventScroll: true });
}
