// The controls around the stage and the menu sheet, installed once at boot.
// The stage keeps running without them; they change it only through its
// owners' operations and the settings, and hear what changed through their
// events.
import type { Mixer } from '../audio/mixer';
import type { VoiceRouter } from '../audio/voice-routing';
import { clampMaterial } from '../audio/clamps';
import type { CountIn } from '../playback/count-in';
import type { Practice } from '../playback/practice';
import type { Pointer } from '../stage/pointer';
import type { Stage } from '../stage/stage';
import { saveMaterial } from '../storage';
import { addedWords, everyTempoWords, removedWords, spoken, tapTempoWords } from './announcements';
import { makeAnnouncer } from './announcer';
import { applyControlNames } from './control-names';
import { attachCountInRow } from './count-in-row';
import { attachCountReadout } from './count-readout';
import { attachDock } from './dock';
import { byId } from './dom';
import { attachKeyboard } from './keyboard';
import { buildMaterialsMenu } from './materials-menu';
import { makeMenuInterface } from './menu-interface';
import { guardPage } from './page-guard';
import { installSelectLists } from './select-lists';
import { buildMenuSheet, type MenuSheet, type TabName } from './menu-sheet';
import { attachPracticeReadout } from './practice-readout';
import { makeReadouts } from './readouts';
import { makeUndo, noticeText, type Undo } from './undo';
import { makeUndoNotice } from './undo-notice';
import { scheduleMeasure, type StageSettings } from '../stage/settings';
import type { HostFiles } from './host-files';

export interface Controls {
  refreshTexts(): void;
  updateBallCount(count?: number): void;
  updateBallInfo(): void;
  updateSetName(): void;
  openMenu(tab: TabName): void;
  rebuildMenu(): void;
}

export interface ControlParts {
  stage: Stage;
  settings: StageSettings;
  engine: Pick<Mixer, 'setMuted'> &
    Pick<VoiceRouter, 'setAccent'> & { prepare(material: number): Promise<void> };
  practice?: Practice | null;
  countIn?: CountIn | null;
  pointer?: Pointer | null;
  doc?: Document;
  // The desktop is told why it stays awake in the page's language.
  languageChanged?: () => void;
  // The desktop's file dialog, for schemes to and from a file.
  files?: HostFiles | null;
}

export function installControls(parts: ControlParts): Controls {
  const { stage, engine } = parts;
  const practice = parts.practice ?? null;
  const doc = parts.doc ?? document;
  const { scene, playback, frames } = stage;
  const settings = parts.settings;
  let sheet: MenuSheet | null = null;
  const readouts = makeReadouts(
    doc,
    scene,
    () => settings.musical,
    () => sheet?.isOpen() ?? false,
  );
  const { say } = makeAnnouncer(byId(doc, 'announcer'));

  const materials = buildMaterialsMenu(
    doc,
    () => settings.material,
    (index) => {
      const material = clampMaterial(index);
      settings.material = material;
      saveMaterial(material);
      engine.prepare(material).catch(() => {});
    },
  );

  const countIn = parts.countIn ?? null;
  const dock = attachDock(
    doc,
    stage,
    settings,
    engine,
    () => readouts.updateBallInfo(),
    say,
    countIn,
  );
  if (countIn) attachCountInRow(doc, countIn);
  attachCountReadout(doc, stage, () => scheduleMeasure(settings), countIn);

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
    parts.languageChanged?.();
  };

  const menu = makeMenuInterface(
    stage,
    settings,
    engine,
    {
      updateSetName: () => readouts.updateSetName(),
      rebuildMenu,
      refreshTexts,
      tempoForAll: (bpm) => say(everyTempoWords(bpm, settings.musical)),
      tapped: (bpm) => say(tapTempoWords(bpm, settings.musical)),
      sceneCleared: () => {
        undoer.deleted({ kind: 'scene' });
        say(noticeText({ kind: 'scene' }));
      },
      schemeDeleted: (scheme) => {
        const what = { kind: 'scheme', scheme } as const;
        undoer.deleted(what);
        say(noticeText(what));
      },
    },
    practice,
  );
  sheet = buildMenuSheet(doc, menu, () => readouts.updateBallInfo(), say, parts.files ?? null);
  attachKeyboard(doc, stage, settings, { dock, materials, sheet, say, undo: undoer, practice });
  guardPage(doc);
  installSelectLists(doc);
  const practiceReadout = practice
    ? attachPracticeReadout(doc, practice, say, () => settings.musical)
    : null;

  frames.events.on('drawn', ({ count }) => readouts.updateBallCount(count));
  frames.events.on('info', () => readouts.updateBallInfo());
  scene.events.on('label', () => readouts.updateSetName());
  playback.events.on('paused', ({ paused }) => dock.pauseChanged(paused));
  parts.pointer?.events.on('ballAdded', ({ ball }) =>
    say(addedWords(spoken(scene, ball), settings.musical)),
  );
  parts.pointer?.events.on('ballThrown', () => {
    say(removedWords(scene.balls.length, null, settings.musical));
    undoer.deleted({ kind: 'ball' });
  });
  dock.pauseChanged(playback.paused);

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
