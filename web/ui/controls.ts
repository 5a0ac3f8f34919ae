// The controls around the stage and the menu sheet, installed once at boot.
// The stage keeps running without them; they change it only through its
// owners' operations and the settings, and hear what changed through their
// events.
import type { Mixer } from '../audio/mixer';
import type { VoiceRouter } from '../audio/voice-routing';
import { clampMaterial } from '../audio/clamps';
import type { CountIn } from '../playback/count-in';
import type { RandomSilence } from '../playback/random-silence';
import type { RoutineRunner } from '../playback/routine-runner';
import { attachRoutineReadout } from './routine-readout';
import type { Practice } from '../playback/practice';
import type { Pointer } from '../stage/pointer';
import type { Stage } from '../stage/stage';
import { saveMaterial } from '../storage';
import { addedWords, everyTempoWords, removedWords, spoken, tapTempoWords } from './announcements';
import { makeAnnouncer } from './announcer';
import { attachTimingStrip, type TimingStrip } from './timing-strip';
import type { LogSource } from './log-view';
import { MATERIAL_COLORS } from '../stage/render/palette';
import { applyControlNames } from './control-names';
import { attachCountInRow } from './count-in-row';
import { attachRandomSilenceRows } from './random-silence-row';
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
import type { Listener } from '../listen/listener';
import type { CalibrationParts } from '../listen/calibration-run';
import { attachListenSwitch, type ListenSwitch } from './listen-switch';

export interface Controls {
  refreshTexts(): void;
  /** The listening switch; null without a listener. */
  listen: ListenSwitch | null;
  updateBallCount(count?: number): void;
  updateBallInfo(): void;
  updateSetName(): void;
  openMenu(tab: TabName): void;
  rebuildMenu(): void;
  /** The player's strikes beside the stage, while listening is on. */
  timing: TimingStrip;
}

export interface ControlParts {
  stage: Stage;
  settings: StageSettings;
  engine: Pick<Mixer, 'setMuted'> &
    Pick<VoiceRouter, 'setAccent'> & { prepare(material: number): Promise<void> };
  practice?: Practice | null;
  countIn?: CountIn | null;
  randomSilence?: RandomSilence | null;
  routines?: RoutineRunner | null;
  pointer?: Pointer | null;
  doc?: Document;
  // The desktop is told why it stays awake in the page's language.
  languageChanged?: () => void;
  // The desktop's file dialog, for schemes to and from a file.
  files?: HostFiles | null;
  // Hearing the player, switched in the Practice tab, with what its
  // calibration plays and knows.
  listener?: Listener | null;
  calibration?: CalibrationParts | null;
  /** The practice log, for the Log tab. */
  log?: LogSource | null;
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

  // A strike's mark takes the colour of its ball's instrument, as drawn.
  const timing = attachTimingStrip(
    doc,
    (number) => {
      const ball = scene.balls.find((b) => b.seq === number);
      return (MATERIAL_COLORS[ball?.music.material ?? -1] ?? MATERIAL_COLORS[0]!).light;
    },
    say,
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
  if (parts.randomSilence) attachRandomSilenceRows(doc, parts.randomSilence);
  attachCountReadout(doc, stage, () => scheduleMeasure(settings), countIn);
  const listen =
    parts.listener && parts.calibration
      ? attachListenSwitch(doc, parts.listener, playback, parts.calibration)
      : null;

  const rebuildMenu = (): void => sheet?.rebuildMenu();
  // The notice's button and Ctrl+Z both undo.
  const notice = makeUndoNotice(doc, () => undoer.undo());
  const undoer: Undo = makeUndo({
    stage,
    notice,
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
    listen?.refreshTexts();
    timing.applyTexts();
    routineReadout?.refreshTexts();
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
  const routines = parts.routines ?? null;
  sheet = buildMenuSheet(
    doc,
    menu,
    () => readouts.updateBallInfo(),
    say,
    parts.files ?? null,
    routines && {
      play: (name) => routines.start(name),
      stop: () => routines.stop(),
      running: () => routines.currentRoutine(),
      removed: (routine, index) => {
        const what = { kind: 'routine', routine, index } as const;
        undoer.deleted(what);
        say(noticeText(what));
      },
    },
    parts.log ?? null,
  );
  attachKeyboard(doc, stage, settings, {
    dock,
    materials,
    sheet,
    say,
    tell: notice.tell,
    undo: undoer,
    practice,
    routines,
  });
  const routineReadout = routines ? attachRoutineReadout(doc, stage, routines, say) : null;
  routines?.events.on('changed', () => sheet?.rebuildRoutines());
  guardPage(doc);
  installSelectLists(doc);
  const practiceReadout = practice
    ? attachPracticeReadout(doc, practice, say, () => settings.musical, frames)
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
    listen,
    updateBallCount: readouts.updateBallCount,
    updateBallInfo: readouts.updateBallInfo,
    updateSetName: readouts.updateSetName,
    openMenu: (tab) => sheet?.openMenu(tab),
    rebuildMenu,
    timing,
  };
}
