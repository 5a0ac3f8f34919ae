// The menu sheet: the full-window overlay with its five tabs. It reads and
// changes the stage only through the menu interface; its own state is the
// working copy of the favourite tempos.
import { resetPresets } from '../storage';
import { byId, focusStage } from './dom';
import type { MenuInterface } from './menu-interface';
import { buildSceneCards } from './scene-cards';
import { buildRoutineCards, type RoutineActions } from './routine-cards';
import { buildSchemeCards, renameButton } from './scheme-cards';
import { wireSchemeSave } from './scheme-save';
import { wireSchemeFiles } from './scheme-file-controls';
import { wireMidiExport } from './midi-file-controls';
import type { HostFiles } from './host-files';
import { buildSetCards } from './set-cards';
import { wirePracticeTab } from './practice-tab';
import { wireSettingsTab } from './settings-tab';
import { applySheetTexts } from './sheet-texts';
import { buildTempoCards } from './tempo-cards';
import { trapFocus } from './focus-trap';
import { attachLogView, type LogSource } from './log-view';

export type TabName = 'scene' | 'tempos' | 'sets' | 'schemes' | 'settings' | 'practice' | 'log';

export interface MenuSheet {
  /** Opens on a tab; closing gives the focus to the stage. */
  openMenu(tab: TabName): void;
  showTab(tab: string): void;
  closeMenu(): void;
  rebuildMenu(): void;
  isOpen(): boolean;
  /** Opens (or turns) the sheet to the list of keys in Settings, and focuses it. */
  openKeys(): void;
  /** One tap of tap tempo. */
  tapTempo(): void;
  /** Puts the practice values into the Practice tab (after the practice key). */
  syncPractice(): void;
  /** Draws the routines again (one started or stopped). */
  rebuildRoutines(): void;
}

/**
 * Builds the sheet and attaches its handlers. `visibilityChanged` runs after
 * the sheet opens or closes (the ball info hides while it is open); `say`
 * speaks through the live region; `files` are the desktop's, for schemes
 * to and from a file and the log to CSV (none in a browser); `log` is the
 * practice log the Log tab draws.
 */
export function buildMenuSheet(
  doc: Document,
  menu: MenuInterface,
  visibilityChanged: () => void = () => {},
  say: (message: string) => void = () => {},
  files: HostFiles | null = null,
  routines: Omit<RoutineActions, 'say'> | null = null,
  log: LogSource | null = null,
): MenuSheet {
  const overlay = byId(doc, 'menu');
  const sceneGrid = byId(doc, 'scene-grid');
  const tempoGrid = byId(doc, 'tempo-grid');
  const setsGrid = byId(doc, 'sets-grid');
  const configGrid = byId(doc, 'config-grid');
  const routineGrid = byId(doc, 'routine-grid');
  const sheet = overlay?.querySelector<HTMLElement>('.sheet') ?? null;
  const keyList = byId(doc, 'key-list');
  const tabs = [...doc.querySelectorAll<HTMLElement>('.tab')];
  const panels = [...doc.querySelectorAll<HTMLElement>('.panel')];

  let favourites = menu.getPresets();
  const isOpen = (): boolean => overlay !== null && !overlay.hidden;
  const setOpen = (open: boolean): void => {
    if (!overlay) return;
    overlay.hidden = !open;
    visibilityChanged();
  };
  const closeMenu = (): void => {
    if (!isOpen()) return;
    setOpen(false);
    // The stage's keys go on from the stage, not from the ≡ button (whose
    // Space would open the sheet again).
    focusStage(doc);
  };

  // The tabs form a tab list: the open one is the list's single Tab stop.
  for (const t of tabs) {
    t.setAttribute('role', 'tab');
    t.setAttribute('aria-controls', `panel-${t.dataset.tab}`);
  }
  const showTab = (tab: string): void => {
    for (const t of tabs) {
      const on = t.dataset.tab === tab;
      t.classList.toggle('active', on);
      t.setAttribute('aria-selected', String(on));
      t.tabIndex = on ? 0 : -1;
    }
    for (const p of panels) p.hidden = p.dataset.panel !== tab;
    if (tab === 'log') logView?.redraw();
  };
  const activeTab = (): HTMLElement | undefined => tabs.find((t) => t.classList.contains('active'));

  const rebuildScene = (): void => buildSceneCards(sceneGrid, menu);
  const rebuildTempos = (): void =>
    buildTempoCards(tempoGrid, { menu, favourites, rebuild: rebuildTempos });
  const rebuildSets = (): void =>
    buildSetCards(setsGrid, (set) => {
      menu.onOpenSet(set);
      closeMenu();
    });
  const rebuildSchemes = (): void => {
    drawSchemes();
    rebuildRoutines();
  };
  const drawSchemes = (): void =>
    buildSchemeCards(configGrid, {
      open: (scheme) => {
        favourites = [...scheme.presets];
        rebuildTempos();
        menu.onLoadConfig(
          [...scheme.presets],
          scheme.balls.map((ball) => ({ ...ball })),
          scheme.name,
        );
        closeMenu();
      },
      removed: (scheme) => {
        rebuildSchemes();
        menu.onSchemeDeleted(scheme);
      },
      renamed: (name) => {
        rebuildSchemes();
        renameButton(configGrid, name)?.focus();
      },
      say,
      ...(schemeFiles.available && { pick: schemeFiles.pick }),
    });
  const schemeFiles = wireSchemeFiles(doc, files, () => rebuildSchemes());
  // The routines are drawn with the schemes: a scheme saved, renamed or
  // deleted may be one of their items.
  const rebuildRoutines = (): void => {
    if (routines) buildRoutineCards(routineGrid, { ...routines, say });
  };
  const midiFile = wireMidiExport(doc, files, () => menu.getMidiScene());

  // The save row's own texts; set once it is wired, below.
  let refreshSave = (): void => {};
  const rebuildMenu = (): void => {
    applySheetTexts(doc);
    refreshSave();
    schemeFiles.applyTexts();
    midiFile.applyTexts();
    settingsTab.syncSettings();
    practiceTab.syncPractice();
    rebuildScene();
    rebuildTempos();
    rebuildSets();
    rebuildSchemes();
    logView?.redraw();
  };

  const logView = log ? attachLogView(doc, log, say, files) : null;
  const settingsTab = wireSettingsTab(doc, menu, rebuildMenu);
  const practiceTab = wirePracticeTab(doc, menu);

  // Opening moves the focus into the sheet, onto the open tab, so that a
  // reader says where it is and Tab goes on from there.
  const openMenu = (tab: TabName): void => {
    favourites = menu.getPresets();
    rebuildMenu(); // also puts the settings into their controls
    showTab(tab);
    setOpen(true);
    activeTab()?.focus();
  };

  const openSets = (): void => {
    if (isOpen()) {
      showTab('sets');
      rebuildSets();
    } else {
      openMenu('sets');
    }
  };

  const openKeys = (): void => {
    if (isOpen()) showTab('settings');
    else openMenu('settings');
    keyList?.scrollIntoView({ block: 'start' });
    keyList?.focus({ preventScroll: true });
  };

  const toggle = byId(doc, 'menu-toggle');
  toggle?.addEventListener('click', () => (isOpen() ? closeMenu() : openMenu('scene')));
  for (const id of ['sets-toggle', 'set-name']) byId(doc, id)?.addEventListener('click', openSets);
  byId(doc, 'menu-close')?.addEventListener('click', closeMenu);
  for (const t of tabs) t.addEventListener('click', () => showTab(t.dataset.tab ?? 'tempos'));
  // Arrows, Home and End move along the tab list and open the tab reached.
  const TAB_KEYS: Readonly<Record<string, (at: number) => number>> = {
    ArrowLeft: (at) => (at - 1 + tabs.length) % tabs.length,
    ArrowRight: (at) => (at + 1) % tabs.length,
    Home: () => 0,
    End: () => tabs.length - 1,
  };
  for (const [at, t] of tabs.entries()) {
    t.addEventListener('keydown', (event) => {
      const move = TAB_KEYS[event.key];
      if (!move || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      const next = tabs[move(at)]!;
      showTab(next.dataset.tab ?? 'tempos');
      next.focus();
    });
  }
  if (sheet) trapFocus(doc, sheet, isOpen);
  // A press on the dimmed backdrop beside the sheet closes it.
  overlay?.addEventListener('pointerdown', (event) => {
    if (event.target === overlay) closeMenu();
  });

  byId(doc, 'scene-clear')?.addEventListener('click', () => {
    menu.onClearScene();
    rebuildScene();
  });
  byId(doc, 'tempo-add')?.addEventListener('click', () => {
    favourites.push(120);
    rebuildTempos();
    menu.onPresets([...favourites]);
  });
  byId(doc, 'preset-reset')?.addEventListener('click', () => {
    // The stored list is removed and the defaults come back; onPresets then
    // stores them again.
    favourites = resetPresets();
    rebuildTempos();
    menu.onPresets([...favourites]);
  });

  refreshSave = wireSchemeSave(doc, {
    presets: () => favourites,
    scene: () => menu.getScene(),
    saved: rebuildSchemes,
    say,
  }).refresh;

  return {
    openMenu,
    showTab,
    closeMenu,
    rebuildMenu,
    isOpen,
    openKeys,
    tapTempo: () => settingsTab.tapTempo(),
    syncPractice: () => practiceTab.syncPractice(),
    rebuildRoutines,
  };
}
