// The controls around the stage and the menu sheet, installed once at boot.
// The stage keeps running without them; they change it only through its
// operations and settings, and it tells them what changed through its hooks.
import type { AudioEngine } from '../audio/engine';
import { clampMaterial } from '../audio/clamps';
import { saveMaterial } from '../storage';
import type { StageController } from '../stage/controller';
import { attachDock } from './dock';
import { buildMaterialsMenu } from './materials-menu';
import { makeMenuInterface } from './menu-interface';
import { buildMenuSheet, type MenuSheet, type TabName } from './menu-sheet';
import { makeReadouts } from './readouts';

export interface Controls {
  refreshTexts(): void;
  updateBallCount(count?: number): void;
  updateBallInfo(): void;
  updateSetName(): void;
  openMenu(tab: TabName): void;
  rebuildMenu(): void;
}

export function installControls(
  stage: StageController,
  engine: Pick<AudioEngine, 'setMuted' | 'setAccent'>,
  doc: Document = document,
): Controls {
  let sheet: MenuSheet | null = null;
  const readouts = makeReadouts(doc, stage, () => sheet?.isOpen() ?? false);

  const materials = buildMaterialsMenu(
    doc,
    () => stage.settings.material,
    (index) => {
      const material = clampMaterial(index);
      stage.settings.material = material;
      saveMaterial(material);
    },
  );

  const dock = attachDock(doc, stage, engine, () => readouts.updateBallInfo());

  const rebuildMenu = (): void => sheet?.rebuildMenu();
  const refreshTexts = (): void => {
    dock.refreshTexts();
    materials.rebuildMaterialsMenu();
    rebuildMenu();
    readouts.updateSetName();
    readouts.updateBallInfo();
  };

  const menu = makeMenuInterface(stage, engine, {
    updateSetName: () => readouts.updateSetName(),
    rebuildMenu,
    refreshTexts,
  });
  sheet = buildMenuSheet(doc, menu, () => readouts.updateBallInfo());

  Object.assign(stage.hooks, {
    updateBallCount: readouts.updateBallCount,
    updateBallInfo: readouts.updateBallInfo,
    updateSetName: readouts.updateSetName,
    pauseChanged: dock.pauseChanged,
  });
  dock.pauseChanged(stage.paused);

  refreshTexts();

  return {
    refreshTexts,
    updateBallCount: readouts.updateBallCount,
    updateBallInfo: readouts.updateBallInfo,
    updateSetName: readouts.updateSetName,
    openMenu: (tab) => sheet?.openMenu(tab),
    rebuildMenu,
  };
}
