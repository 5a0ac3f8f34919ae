// The controls around the stage and the menu sheet, installed once at boot.
// The stage keeps running without them; they change it only through its
// operations and settings, and it tells them what changed through its hooks.
import type { Mixer } from '../audio/mixer';
import type { VoiceRouter } from '../audio/voice-routing';
import { clampMaterial } from '../audio/clamps';
import { saveMaterial } from '../storage';
import type { StageController, StageHooks } from '../stage/controller';
import type { Practice } from '../stage/practice';
import { addedWords, everyTempoWords, removedWords } from './announcements';
import { makeAnnouncer } from './announcer';
import { applyControlNames } from './control-names';
import { attachDock } from './dock';
import { byId } from './dom';
import { attachKeyboard, spoken } from './keyboard';
import { buildMaterialsMenu } from './materials-menu';
import { makeMenuInterface } from './menu-interface';
import { buildMenuSheet, type MenuSheet, type TabName } from './menu-sheet';
import { attachPracticeReadout } from './practice-readout';
import { makeReadouts } from './readouts';
import { makeUndo, noticeText, type Undo } from './undo';
import { makeUndoNotice } from './undo-notice';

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
  engine: Pick<Mixer, 'setMuted'> & Pick<VoiceRouter, 'setAccent'>,
  practice: Practice | null = null,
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
  // The notice's button and Ctrl+Z both undo.
  const undoer: Undo = makeUndo({
    stage,
    notice: makeUndoNotice(doc, () => undoer.undo()),
    say,
    restored: () => {
      if (sheet?.isOpen()) rebuildMenu();
      readouts.updateBallInfo();
    },
  });
  const refreshTexts = (): void => {
    applyControlNames(doc);
    dock.refreshTexts();
    materials.rebuildMaterialsMenu();
    rebuildMenu();
    readouts.updateSetName();
    readouts.updateBallInfo();
    practiceReadout?.refreshTexts();
    // The desktop is told why it stays awake in the page's language.
    stage.tellSwinging();
  };

  const menu = makeMenuInterface(
    stage,
    engine,
    {
      updateSetName: () => readouts.updateSetName(),
      rebuildMenu,
      refreshTexts,
      tempoForAll: (bpm) => say(everyTempoWords(bpm, stage.settings.musical)),
      schemeDeleted: (scheme) => {
        const what = { kind: 'scheme', scheme } as const;
        undoer.deleted(what);
        say(noticeText(what));
      },
    },
    practice,
  );
  sheet = buildMenuSheet(doc, menu, () => readouts.updateBallInfo());
  attachKeyboard(doc, stage, { dock, materials, sheet, say, undo: undoer, practice });
  const practiceReadout = practice
    ? attachPracticeReadout(doc, practice, say, () => stage.settings.musical)
    : null;

  const hooks: StageHooks = {
    updateBallCount: readouts.updateBallCount,
    updateBallInfo: readouts.updateBallInfo,
    updateSetName: readouts.updateSetName,
    pauseChanged: dock.pauseChanged,
    ballAdded: (ball) => say(addedWords(spoken(stage, ball), stage.settings.musical)),
    ballRemoved: (deleted) => {
      say(removedWords(stage.balls.length, null, stage.settings.musical));
      undoer.deleted({ kind: 'ball', ball: deleted });
    },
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
