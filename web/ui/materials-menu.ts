// The instrument menu under its toggle: the instrument for new balls. Its
// open flag is stored only by the toggle, so a menu closed by a choice is
// open again at the next start.
import { MATERIAL_COUNT } from '../audio/clamps';
import { loadMaterialsOpen, saveMaterialsOpen } from '../storage';
import { button, byId } from './dom';
import { materialName } from '../texts/i18n';

export interface MaterialsMenu {
  rebuildMaterialsMenu(): void;
}

export function buildMaterialsMenu(
  doc: Document,
  getMaterial: () => number,
  setMaterial: (index: number) => void,
): MaterialsMenu {
  const toggle = byId(doc, 'materials-toggle');
  const container = byId(doc, 'materials-menu');

  const rebuildMaterialsMenu = (): void => {
    if (!container) return;
    const current = getMaterial();
    container.replaceChildren();
    for (let i = 0; i < MATERIAL_COUNT; i++) {
      const tool = button(doc, 'tool', materialName(i));
      tool.classList.toggle('active', i === current);
      tool.addEventListener('click', () => {
        setMaterial(i);
        rebuildMaterialsMenu();
        container.hidden = true;
      });
      container.append(tool);
    }
  };

  toggle?.addEventListener('click', () => {
    if (!container) return;
    const open = container.hidden;
    if (open) rebuildMaterialsMenu();
    container.hidden = !open;
    saveMaterialsOpen(open);
  });

  rebuildMaterialsMenu();
  if (container) container.hidden = !loadMaterialsOpen();
  return { rebuildMaterialsMenu };
}
