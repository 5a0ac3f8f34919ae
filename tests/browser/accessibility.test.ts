// The page as a screen reader meets it, in Chromium: the accessibility
// tree names every control in English and in Spanish, with the pressed
// states; the menu sheet is a dialog that takes the focus and gives it back.
import { describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import type { Page } from 'playwright-core';
import { openStagePage } from './stage-support';
import { KEY, restingBalls } from './ui-page';

const site = useDevSite();

// Two balls, a saved scheme and musical mode: every kind of control shows.
const SEED = {
  [KEY.scene]: JSON.stringify(restingBalls(2)),
  [KEY.schemes]: JSON.stringify([
    { name: 'Evening bells', presets: [60], balls: [{ x: 0.5, length: 0.4, material: 1 }] },
  ]),
  [KEY.musical]: '1',
};

async function withPage(lang: string, body: (page: Page) => Promise<void>): Promise<void> {
  const page = await openStagePage(site, { ...SEED, [KEY.language]: lang });
  try {
    await body(page);
  } finally {
    await page.context().close();
  }
}

interface AxNode {
  role: string;
  name?: string;
  pressed?: boolean | 'mixed';
  selected?: boolean;
  children?: AxNode[];
}

const CONTROLS = new Set([
  'button',
  'checkbox',
  'combobox',
  'spinbutton',
  'textbox',
  'tab',
  'tablist',
  'dialog',
  'group',
  'img',
]);

function flatten(nodes: AxNode[], out: AxNode[] = []): AxNode[] {
  for (const node of nodes) {
    out.push(node);
    flatten(node.children ?? [], out);
  }
  return out;
}

// Every control the tree holds: on the stage with the sheet closed, then in
// the sheet on each of its tabs.
async function controls(page: Page): Promise<AxNode[]> {
  const seen: AxNode[] = [];
  const take = async (selector: string) => {
    const tree = (await page.locator(selector).ariaSnapshotJSON()) as unknown as AxNode[];
    seen.push(...flatten(tree).filter((n) => CONTROLS.has(n.role)));
  };
  await take('body');
  await page.click('#menu-toggle');
  for (const tab of ['scene', 'tempos', 'sets', 'schemes', 'practice', 'log', 'settings']) {
    await page.click(`#tab-${tab}`);
    await take('#menu');
  }
  return seen;
}

// [role, English name, Spanish name]: the symbol buttons by their spoken
// names, the rest by their visible words.
const NAMES: [string, string, string][] = [
  ['img', 'Pendulum stage', 'Escenario de péndulos'],
  ['button', 'Instruments', 'Instrumentos'],
  ['button', 'Sets', 'Conjuntos'],
  ['button', 'Menu', 'Menú'],
  ['button', 'Lock', 'Bloquear'],
  ['button', 'Mute', 'Silencio'],
  ['button', 'Pause', 'Pausa'],
  ['button', 'Chord for new balls: Single', 'Acorde para bolas nuevas: Nota'],
  ['button', 'Deep Bell', 'Campana grave'],
  ['dialog', 'Menu', 'Menú'],
  ['button', 'Close', 'Cerrar'],
  ['tablist', 'Menu sections', 'Secciones del menú'],
  ['tab', 'Scene', 'Escena'],
  ['tab', 'Tempos', 'Tempos'],
  ['tab', 'Starter sets', 'Conjuntos'],
  ['tab', 'Schemes', 'Esquemas'],
  ['tab', 'Settings', 'Ajustes'],
  ['group', 'Ball 2', 'Bola 2'],
  ['spinbutton', 'Tempo', 'Tempo'],
  ['combobox', 'Tone', 'Tono'],
  ['combobox', 'Instrument', 'Instrumento'],
  ['combobox', 'Chord', 'Acorde'],
  ['spinbutton', 'Entry', 'Entrada'],
  ['button', 'Clear scene', 'Limpiar escena'],
  ['spinbutton', 'Favourite tempo 10', 'Tempo favorito 10'],
  ['button', 'Remove tempo', 'Quitar tempo'],
  ['button', '+ Add tempo', '+ Añadir tempo'],
  ['button', 'Reset', 'Restablecer'],
  ['button', '208 · Prestissimo', '208 · Prestissimo'],
  ['group', 'Twinkle Twinkle', 'Estrellita'],
  ['button', 'Open', 'Abrir'],
  ['textbox', 'scheme name', 'nombre del esquema'],
  ['button', 'Save', 'Guardar'],
  ['group', 'Evening bells', 'Evening bells'],
  ['button', 'Remove scheme', 'Quitar esquema'],
  ['checkbox', 'Always show tempo and tone', 'Mostrar siempre tempo y tono'],
  ['checkbox', 'Vibrate on accent', 'Vibrar en el acento'],
  ['checkbox', 'Musical metronome', 'Metrónomo musical'],
  ['spinbutton', 'Beats per bar', 'Pulsos por compás'],
  ['combobox', 'Accent', 'Acento'],
  ['button', 'Tap tempo', 'Pulsar tempo'],
  ['combobox', 'Language', 'Idioma'],
  ['tab', 'Practice', 'Práctica'],
  ['checkbox', 'Tempo trainer', 'Entrenador de tempo'],
  ['spinbutton', 'From (BPM)', 'Desde (BPM)'],
  ['spinbutton', 'To (BPM)', 'Hasta (BPM)'],
  ['spinbutton', 'Step (BPM)', 'Paso (BPM)'],
  ['spinbutton', 'Every (bars)', 'Cada (compases)'],
  ['combobox', 'Change', 'Cambio'],
  ['checkbox', 'Silent bars', 'Compases en silencio'],
  ['spinbutton', 'Play (bars)', 'Sonar (compases)'],
  ['spinbutton', 'Silent (bars)', 'Callar (compases)'],
  ['spinbutton', 'Pause after (minutes, 0 = off)', 'Pausar tras (minutos, 0 = no)'],
  ['tab', 'Log', 'Registro'],
  [
    'img',
    'Minutes practised per day, last eight weeks',
    'Minutos de práctica por día, últimas ocho semanas',
  ],
  [
    'img',
    'Top tempo the trainer reached, per scheme',
    'Tempo más alto que alcanzó el entrenador, por esquema',
  ],
  [
    'img',
    'Timing per session while listening: mean and spread',
    'Tiempo por sesión con escucha: media y dispersión',
  ],
  ['group', 'Show the figures', 'Mostrar las cifras'],
  ['button', 'Clear the log…', 'Borrar el registro…'],
];

describe('the accessibility tree', () => {
  test.each([
    ['English', 'en', 1],
    ['Spanish', 'es', 2],
  ] as const)('names every control in %s', async (_, lang, column) => {
    await withPage(lang, async (page) => {
      const found = await controls(page);
      const unnamed = found.filter((n) => !n.name?.trim()).map((n) => n.role);
      expect(unnamed).toEqual([]);
      const named = new Set(found.map((n) => `${n.role} ${n.name}`));
      const missing = NAMES.map((row) => `${row[0]} ${row[column]}`).filter((n) => !named.has(n));
      expect(missing).toEqual([]);
      // Nothing of the other language is left behind where the two differ.
      const other = NAMES.filter((row) => row[1] !== row[2]).map(
        (row) => `${row[0]} ${row[3 - column]}`,
      );
      expect(other.filter((n) => named.has(n))).toEqual([]);
    });
  });

  test('exposes the pressed states of Lock, Mute and the instrument choices; Pause is named by its state', async () => {
    await withPage('en', async (page) => {
      // The tree lists a pressed state when it is on; the attribute says off.
      const pressed = async () => {
        const tree = flatten(
          (await page.locator('body').ariaSnapshotJSON()) as unknown as AxNode[],
        );
        return tree.filter((n) => n.pressed === true).map((n) => n.name);
      };
      const off = () =>
        page.$$eval('#dock button[aria-pressed]', (els) =>
          els.map((el) => [el.id, el.getAttribute('aria-pressed')]),
        );
      expect(await pressed()).toEqual(['Bell']);
      expect(await off()).toEqual([
        ['lock-btn', 'false'],
        ['mute-btn', 'false'],
      ]);
      await page.click('#mute-btn');
      await page.click('#pause-btn');
      await page.click('#materials-menu .tool:has-text("Organ")');
      await page.click('#materials-toggle');
      await page.click('#lock-btn');
      // Locked, the instrument menu is out of sight and out of the tree.
      expect(await pressed()).toEqual(['Unlock', 'Mute']);
      await page.click('#lock-btn');
      expect(await pressed()).toEqual(['Organ', 'Mute']);
      expect(await page.getByRole('button', { name: 'Resume', exact: true }).count()).toBe(1);
    });
  });
});

describe('the menu sheet as a dialog', () => {
  const focused = (page: Page) =>
    page.evaluate(() => {
      const el = document.activeElement;
      return {
        id: el?.id ?? '',
        inSheet: !!el && !!document.querySelector('#menu .sheet')?.contains(el),
      };
    });

  test('opened from the keyboard it takes the focus, keeps Tab inside, and gives it to the stage on Escape', async () => {
    await withPage('en', async (page) => {
      for (let i = 0; i < 40 && (await focused(page)).id !== 'menu-toggle'; i++) {
        await page.keyboard.press('Tab');
      }
      expect((await focused(page)).id).toBe('menu-toggle');
      await page.keyboard.press('Enter');
      expect(await page.isVisible('#menu')).toBe(true);
      expect(await focused(page)).toEqual({ id: 'tab-scene', inSheet: true });

      // The tab list is one stop; the arrows move along it.
      await page.keyboard.press('ArrowRight');
      expect(await focused(page)).toEqual({ id: 'tab-tempos', inSheet: true });
      expect(await page.getAttribute('#tab-tempos', 'aria-selected')).toBe('true');
      expect(await page.isVisible('#panel-tempos')).toBe(true);

      // Round and round the Settings tab, both ways, never behind the sheet.
      await page.keyboard.press('End');
      expect(await focused(page)).toEqual({ id: 'tab-settings', inSheet: true });
      const stops = new Set<string>();
      for (const key of ['Tab', 'Shift+Tab']) {
        for (let i = 0; i < 24; i++) {
          await page.keyboard.press(key);
          const f = await focused(page);
          expect(f.inSheet, `${key} ${i} reached #${f.id}`).toBe(true);
          stops.add(f.id);
        }
      }
      expect([...stops].sort()).toEqual(
        [
          'menu-close',
          'tab-settings',
          'show-tempo',
          'haptics',
          'musical-mode',
          'measure-input',
          'accent-select',
          'tap-tempo',
          'picture-delay',
          'lang-select',
        ].sort(),
      );

      // The stage's keys go on from the stage (Space pauses, never opens
      // the sheet again); Tab goes on from there to the controls.
      await page.keyboard.press('Escape');
      expect(await page.isVisible('#menu')).toBe(false);
      expect((await focused(page)).id).toBe('stage');
      await page.keyboard.press('Tab');
      expect((await focused(page)).id).not.toBe('stage');
    });
  });

  test('opened by a press it gives the focus to the stage when it closes', async () => {
    await withPage('en', async (page) => {
      await page.click('#sets-toggle');
      expect(await focused(page)).toEqual({ id: 'tab-sets', inSheet: true });
      await page.click('#menu-close');
      expect((await focused(page)).id).toBe('stage');
      // F1 from the stage: the list of keys, then back to the stage.
      await page.keyboard.press('F1');
      expect(await focused(page)).toEqual({ id: 'key-list', inSheet: true });
      await page.keyboard.press('Escape');
      expect((await focused(page)).id).toBe('stage');
    });
  });
});
