// Keeps Tab and Shift+Tab inside an open dialog: from its last stop Tab
// goes round to its first, and from outside it comes in. Behind a modal
// sheet the controls cannot be seen, so a focus there would be lost.

const STOPS = 'button, input, select, textarea, [tabindex]';

/** The elements Tab stops at inside `container`, in document order. */
export function tabStops(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(STOPS)].filter(
    (el) =>
      el.tabIndex >= 0 &&
      !(el as HTMLButtonElement).disabled &&
      // Inside a hidden panel an element has no boxes.
      el.getClientRects().length > 0,
  );
}

export function trapFocus(doc: Document, container: HTMLElement, active: () => boolean): void {
  doc.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey) return;
    if (!active()) return;
    const stops = tabStops(container);
    if (stops.length === 0) return;
    const first = stops[0]!;
    const last = stops[stops.length - 1]!;
    const current = doc.activeElement;
    const inside = current instanceof HTMLElement && container.contains(current);
    if (event.shiftKey ? !inside || current === first : !inside || current === last) {
      event.preventDefault();
      (event.shiftKey ? last : first).focus();
    }
  });
}
