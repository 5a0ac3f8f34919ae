// The controls around the stage and the menu sheet, installed once at boot.
// The stage keeps running without them; they change it only through its
// operations and settings, and it tells them what changed through its hooks.
import type { AudioEngine } from '../audio/engine';
import { clampMaterial } from '../audio/clamps';
import { saveMaterial } from '../storage';
import type { StageController, StageHooks } from '../stage/controller';
import { addedWords, everyTempoWords, removedWords } from './announcements';
import { makeAnnouncer } from './announcer';
import { applyControlNames } from './control-names';
import { attachDock } from './dock';
import { byId } from './dom';
import { attachKeyboard, spoken } from './keyboard';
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
  const { say } = makeAnnouncer(byId(doc, 'announcer'));

  const materials = buildMaterialsMenu(
    doc,
    () => stage.settings.material,
    (index) => {
      const material = clampMaterial(index);
      stage.settings.material = material;
      saveMaterial(material);
      stage.audio.prepare(material).catch(() => {});
    },
  );

  const dock = attachDock(doc, stage, engine, () => readouts.updateBallInfo(), say);

  const rebuildMenu = (): void => sheet?.rebuildMenu();
  const refreshTexts = (): void => {
    applyControlNames(doc);
    dock.refreshTexts();
    materials.rebuildMaterialsMenu();
    rebuildMenu();
    readouts.updateSetName();
    readouts.updateBallInfo();
    // The desktop is told why it stays awake in the page's language.
    stage.tellSwinging();
  };

  const menu = makeMenuInterface(stage, engine, {
    updateSetName: () => readouts.updateSetName(),
    rebuildMenu,
    refreshTexts,
    tempoForAll: (bpm) => say(everyTempoWords(bpm, stage.settings.musical)),
  });
  sheet = buildMenuSheet(doc, menu, () => readouts.updateBallInfo());
  attachKeyboard(doc, stage, { dock, materials, sheet, say });

  const hooks: StageHooks = {
    updateBallCount: readouts.updateBallCount,
    updateBallInfo: readouts.updateBallInfo,
    updateSetName: readouts.updateSetName,
    pauseChanged: dock.pauseChanged,
    ballAdded: (ball) => say(addedWords(spoken(stage, ball), stage.settings.musical)),
    ballRemoved: () => say(removedWords(stage.balls.length, null, stage.settings.musical)),
  };
  Object.assign(stage.hooks, hooks);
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
