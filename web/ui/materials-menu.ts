// The instrument menu under its toggle: the instrument for new balls. It
// opens at the next start as the user left it, closed by a choice, by
// Escape or by its toggle; only the very first start shows it open.
import { MATERIAL_COUNT } from '../audio/clamps';
import { loadMaterialsOpen, saveMaterialsOpen } from '../storage';
import { button, byId, focusStage } from './dom';
import { materialName } from '../texts/i18n';

export interface MaterialsMenu {
  rebuildMaterialsMenu(): void;
  /** Makes an instrument the one for new balls, leaving the menu as it is. */
  choose(index: number): void;
  /** Shown: open, and not hidden by the lock. */
  isOpen(): boolean;
  /** Hides the menu as a choice does; it stays closed at the next start. */
  close(): void;
}

export function buildMaterialsMenu(
  doc: Document,
  getMaterial: () => number,
  setMaterial: (index: number) => void,
): MaterialsMenu {
  const toggle = byId(doc, 'materials-toggle');
  const container = byId(doc, 'materials-menu');

  toggle?.setAttribute('aria-controls', 'materials-menu');
  const show = (open: boolean, store = true): void => {
    if (!container) return;
    if (store) saveMaterialsOpen(open);
    // A focus inside the closing menu goes back to the stage.
    if (!open && container.contains(doc.activeElement)) focusStage(doc);
    container.hidden = !open;
    toggle?.setAttribute('aria-expanded', String(open));
  };

  const rebuildMaterialsMenu = (): void => {
    if (!container) return;
    const current = getMaterial();
    container.replaceChildren();
    for (let i = 0; i < MATERIAL_COUNT; i++) {
      const tool = button(doc, 'tool', materialName(i));
      tool.classList.toggle('active', i === current);
      tool.setAttribute('aria-pressed', String(i === current));
      tool.addEventListener('click', () => {
        setMaterial(i);
        show(false);
        rebuildMaterialsMenu();
      });
      container.append(tool);
    }
  };

  toggle?.addEventListener('click', () => {
    if (!container) return;
    const open = container.hidden;
    if (open) rebuildMaterialsMenu();
    show(open);
  });

  rebuildMaterialsMenu();
  show(loadMaterialsOpen(), false);
  return {
    rebuildMaterialsMenu,
    choose(index) {
      setMaterial(index);
      rebuildMaterialsMenu();
    },
    isOpen: () => container !== null && !container.hidden && !doc.body.classList.contains('locked'),
    close: () => show(false),
  };
}
