// The menu sheet: the full-window overlay with its five tabs. It reads and
// changes the stage only through the menu interface; its own state is the
// working copy of the favourite tempos.
import { loadSchemes, resetPresets, saveScheme } from '../storage';
import { byId } from './dom';
import { text } from '../texts/i18n';
import type { MenuInterface } from './menu-interface';
import { buildSceneCards } from './scene-cards';
import { buildSchemeCards } from './scheme-cards';
import { defaultSchemeName } from './scheme-name';
import { buildSetCards } from './set-cards';
import { wireSettingsTab } from './settings-tab';
import { applySheetTexts } from './sheet-texts';
import { buildTempoCards } from './tempo-cards';

export type TabName = 'scene' | 'tempos' | 'sets' | 'schemes' | 'settings';

export interface MenuSheet {
  openMenu(tab: TabName): void;
  showTab(tab: string): void;
  closeMenu(): void;
  rebuildMenu(): void;
  isOpen(): boolean;
}

/**
 * Builds the sheet and attaches its handlers. `visibilityChanged` runs after
 * the sheet opens or closes (the ball info hides while it is open).
 */
export function buildMenuSheet(
  doc: Document,
  menu: MenuInterface,
  visibilityChanged: () => void = () => {},
): MenuSheet {
  const overlay = byId(doc, 'menu');
  const sceneGrid = byId(doc, 'scene-grid');
  const tempoGrid = byId(doc, 'tempo-grid');
  const setsGrid = byId(doc, 'sets-grid');
  const configGrid = byId(doc, 'config-grid');
  const configName = byId<HTMLInputElement>(doc, 'config-name');
  const tabs = [...doc.querySelectorAll<HTMLElement>('.tab')];
  const panels = [...doc.querySelectorAll<HTMLElement>('.panel')];

  let favourites = menu.getPresets();

  const isOpen = (): boolean => overlay !== null && !overlay.hidden;
  const setOpen = (open: boolean): void => {
    if (!overlay) return;
    overlay.hidden = !open;
    visibilityChanged();
  };
  const closeMenu = (): void => setOpen(false);

  const showTab = (tab: string): void => {
    for (const t of tabs) t.classList.toggle('active', t.dataset.tab === tab);
    for (const p of panels) p.hidden = p.dataset.panel !== tab;
  };

  const rebuildScene = (): void => buildSceneCards(sceneGrid, menu);
  const rebuildTempos = (): void =>
    buildTempoCards(tempoGrid, { menu, favourites, rebuild: rebuildTempos });
  const rebuildSets = (): void =>
    buildSetCards(setsGrid, (set) => {
      menu.onOpenSet(set);
      closeMenu();
    });
  const rebuildSchemes = (): void =>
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
      removed: () => rebuildSchemes(),
    });

  const rebuildMenu = (): void => {
    applySheetTexts(doc);
    settingsTab.syncSettings();
    rebuildScene();
    rebuildTempos();
    rebuildSets();
    rebuildSchemes();
  };

  const settingsTab = wireSettingsTab(doc, menu, rebuildMenu);

  const openMenu = (tab: TabName): void => {
    favourites = menu.getPresets();
    rebuildMenu(); // also puts the settings into their controls
    showTab(tab);
    setOpen(true);
  };

  const openSets = (): void => {
    if (isOpen()) {
      showTab('sets');
      rebuildSets();
    } else {
      openMenu('sets');
    }
  };

  byId(doc, 'menu-toggle')?.addEventListener('click', () =>
    isOpen() ? closeMenu() : openMenu('scene'),
  );
  byId(doc, 'sets-toggle')?.addEventListener('click', openSets);
  byId(doc, 'set-name')?.addEventListener('click', openSets);
  byId(doc, 'menu-close')?.addEventListener('click', closeMenu);
  for (const t of tabs) t.addEventListener('click', () => showTab(t.dataset.tab ?? 'tempos'));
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

  const save = byId(doc, 'config-save');
  save?.addEventListener('click', () => {
    const typed = configName?.value.trim() ?? '';
    const stored = loadSchemes().map((s) => s.name);
    const name = typed || defaultSchemeName(text('schemeDefault'), stored);
    saveScheme(name, favourites, menu.getScene());
    if (configName) configName.value = '';
    rebuildSchemes();
  });
  configName?.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    save?.click();
  });

  return { openMenu, showTab, closeMenu, rebuildMenu, isOpen };
}
