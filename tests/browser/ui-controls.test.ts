// One look for every control of the sheet, in both languages: every select
// and typed field the same size and colours in every tab, a select's list
// the page's own and dark, nothing cut or crowded at 800×640, and the
// names of sets and schemes whole or reachable whole.
import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { contrastRatio, luminance, parseCssColor } from '../support/contrast';
import { closeUi, KEY, openUi, stored } from './ui-page';

const TABS = ['scene', 'tempos', 'sets', 'schemes', 'practice', 'settings'] as const;
const LANGUAGES = ['en', 'es'] as const;
const SMALL = { width: 800, height: 640 };
// As long as a name may be, with a word longer than a card is wide.
const LONG_NAME = 'Bells: Kontrapunktstudienheftsammlungen';

function seed(lang: string): Record<string, unknown> {
  return {
    [KEY.language]: lang,
    [KEY.musical]: '1',
    [KEY.scene]: [
      { x: 0.3, length: 0.5, material: 4, note: 13, voicing: 3, bpm: 60, seq: 1 },
      { x: 0.6, length: 0.4, material: 9, bpm: 120, seq: 2 },
    ],
    [KEY.schemes]: [
      { name: LONG_NAME, presets: [60], balls: [{ x: 0.5, length: 0.4, material: 1 }], savedAt: 2 },
      { name: 'Practice', presets: [], balls: [], savedAt: 1 },
    ],
    [KEY.setLabel]: { type: 'scheme', name: LONG_NAME },
  };
}

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

async function openSheet(lang: string, view = SMALL): Promise<Page> {
  const p = await openUi(site, seed(lang), view);
  await p.click('#menu-toggle');
  return p;
}

async function showTab(p: Page, tab: string): Promise<void> {
  await p.click(`#tab-${tab}`);
  if (tab === 'settings') {
    // The musical options show only with the musical metronome on.
    await p.waitForSelector('#measure-input', { state: 'visible' });
  }
  await p.mouse.move(0, SMALL.height - 1);
}

interface FieldLook {
  id: string;
  look: string;
}

// What makes a field look as it does, for every visible select and typed
// field of the open tab.
function fieldLooks(p: Page): Promise<FieldLook[]> {
  return p.evaluate(() =>
    [
      ...document.querySelectorAll<HTMLElement>(
        '#menu select, #menu input[type=number], #menu input[type=text]',
      ),
    ]
      .filter((el) => el.getClientRects().length > 0)
      .map((el) => {
        const s = getComputedStyle(el);
        return {
          id: el.id || el.getAttribute('aria-label') || el.tagName,
          look: [
            el.getBoundingClientRect().height,
            s.borderRadius,
            s.borderTopColor,
            s.backgroundColor,
            s.color,
            s.fontSize,
            s.paddingLeft,
          ].join(' '),
        };
      }),
  );
}

describe.each(LANGUAGES)('the fields of the sheet (%s)', (lang) => {
  test('every select and number field has the one look, in every tab', async () => {
    page = await openSheet(lang);
    const looks: FieldLook[] = [];
    for (const tab of TABS) {
      await showTab(page, tab);
      looks.push(...(await fieldLooks(page)));
    }
    // The scene's cards, the tempos, the scheme name, practice and settings.
    expect(looks.length).toBeGreaterThan(20);
    const first = looks[0]!.look;
    expect(looks.filter((l) => l.look !== first)).toEqual([]);
    // Dark, as the stage is, with light text.
    const field = await page.evaluate(() => {
      const s = getComputedStyle(document.querySelector('#menu select')!);
      return { bg: s.backgroundColor, fg: s.color };
    });
    const bgRgb = parseCssColor(field.bg).rgb;
    expect(luminance(bgRgb)).toBeLessThan(0.02);
    expect(contrastRatio(parseCssColor(field.fg).rgb, bgRgb)).toBeGreaterThan(7);
  });

  test("a select opens the page's own dark list; a click or the keys choose, Escape leaves the sheet open", async () => {
    page = await openSheet(lang);
    await showTab(page, 'settings');
    const accent = page.locator('#accent-select');
    await accent.click();
    const list = page.locator('.option-list[role=listbox]');
    await list.waitFor();
    const shown = await list.evaluate((el) => {
      const select = document.getElementById('accent-select') as HTMLSelectElement;
      const s = getComputedStyle(el);
      return {
        options: [...el.querySelectorAll('[role=option]')].map((o) => o.textContent),
        wanted: [...select.options].map((o) => o.text),
        name: el.getAttribute('aria-label'),
        label: document.getElementById('accent-label')!.textContent,
        expanded: select.getAttribute('aria-expanded'),
        bg: s.backgroundColor,
        fg: s.color,
        focus: document.activeElement?.id,
      };
    });
    expect(shown.options).toEqual(shown.wanted);
    expect(shown).toMatchObject({ name: shown.label, expanded: 'true', focus: 'accent-select' });
    expect(luminance(parseCssColor(shown.bg).rgb)).toBeLessThan(0.02);
    expect(contrastRatio(parseCssColor(shown.fg).rgb, parseCssColor(shown.bg).rgb)).toBeGreaterThan(
      7,
    );

    // A click on the last option chooses it and stores it, as the
    // engine's list did.
    await list.locator('[role=option]').last().click();
    await list.waitFor({ state: 'detached' });
    expect(await stored(page, KEY.accent)).toBe('off');

    // From the keyboard: Alt+Down opens, the arrows move, Enter chooses.
    await accent.focus();
    await page.keyboard.press('Alt+ArrowDown');
    await list.waitFor();
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowDown');
    expect(await page.locator('.option-list .active').textContent()).toBe(shown.wanted[1]);
    await page.keyboard.press('Enter');
    await list.waitFor({ state: 'detached' });
    expect(await stored(page, KEY.accent)).toBe('soft');

    // Escape closes the list only; a second Escape closes the sheet.
    await page.keyboard.press('Alt+ArrowDown');
    await list.waitFor();
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Escape');
    await list.waitFor({ state: 'detached' });
    expect(await page.locator('#menu').isVisible()).toBe(true);
    expect(await stored(page, KEY.accent)).toBe('soft');
    await page.keyboard.press('Escape');
    await page.locator('#menu').waitFor({ state: 'hidden' });
  });

  test('a select built by a card opens the same list and edits its ball', async () => {
    page = await openSheet(lang);
    await showTab(page, 'scene');
    const instrument = page.locator('#scene-grid .card').first().locator('select').nth(1);
    await instrument.click();
    const list = page.locator('.option-list');
    await list.waitFor();
    await list.locator('[role=option]').nth(2).click();
    await list.waitFor({ state: 'detached' });
    const scene = JSON.parse((await stored(page, KEY.scene)) ?? '[]');
    expect(scene[0].material).toBe(2);
  });

  test('at 800×640 no text is cut or runs into its neighbour, in any tab', async () => {
    page = await openSheet(lang);
    const faults: string[] = [];
    for (const tab of TABS) {
      await showTab(page, tab);
      const found = await page.evaluate(() => {
        const out: string[] = [];
        const name = (el: Element) =>
          el.id
            ? `#${el.id}`
            : `${el.tagName.toLowerCase()}.${el.className} "${el.textContent?.trim().slice(0, 24)}"`;
        const shown = (el: Element) => el.getClientRects().length > 0;
        // A text wider than its box, or a select's chosen option wider
        // than the room the select leaves it.
        const measure = document.createElement('canvas').getContext('2d')!;
        for (const el of document.querySelectorAll<HTMLElement>('#menu *')) {
          if (!shown(el)) continue;
          if (el instanceof HTMLSelectElement) {
            const s = getComputedStyle(el);
            measure.font = `${s.fontWeight} ${s.fontSize} ${s.fontFamily}`;
            const room = el.clientWidth - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight);
            const wide = measure.measureText(el.selectedOptions[0]?.text ?? '').width;
            if (wide > room + 0.5)
              out.push(`${name(el)} shows ${wide.toFixed(0)} px in ${room} px`);
            continue;
          }
          const hasText = [...el.childNodes].some(
            (n) => n.nodeType === Node.TEXT_NODE && n.textContent!.trim() !== '',
          );
          if (hasText && el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 0) {
            out.push(`${name(el)} is ${el.scrollWidth} px in ${el.clientWidth} px`);
          }
        }
        // A label and its field, or two controls of a row, overlapping or
        // touching.
        for (const row of document.querySelectorAll(
          '#menu .setting-row, #menu .toggle-row, #menu .field-row',
        )) {
          const parts = [...row.children].filter(shown);
          for (let i = 0; i + 1 < parts.length; i++) {
            const a = parts[i]!.getBoundingClientRect();
            const b = parts[i + 1]!.getBoundingClientRect();
            if (a.right + 4 > b.left && a.top < b.bottom && b.top < a.bottom) {
              out.push(`${name(parts[i]!)} reaches ${name(parts[i + 1]!)}`);
            }
          }
        }
        return out;
      });
      faults.push(...found.map((f) => `${tab}: ${f}`));
    }
    expect(faults).toEqual([]);
  });
});

// Whether each element showing a set's or scheme's name shows it whole, or
// else has it whole on hover and for a screen reader.
function namesShown(p: Page, names: string[], scope = 'body') {
  return p.evaluate(
    ({ wanted, scope }) => {
      const out: { name: string; where: string; whole: boolean; reachable: boolean }[] = [];
      for (const el of document.querySelectorAll<HTMLElement>(`${scope} *`)) {
        if (el.getClientRects().length === 0 || el.closest('.visually-hidden')) continue;
        const own = [...el.childNodes]
          .filter((n) => n.nodeType === Node.TEXT_NODE)
          .map((n) => n.textContent)
          .join('');
        const name = wanted.find((w) => own.includes(w));
        if (!name) continue;
        // Cut: by its own box (an ellipsis), or by a box around it that
        // clips without scrolling. A panel that scrolls cuts nothing.
        const style = getComputedStyle(el);
        let cut =
          (style.overflowX !== 'visible' && el.scrollWidth > el.clientWidth + 1) ||
          (style.overflowY !== 'visible' && el.scrollHeight > el.clientHeight + 1);
        const inner = el.getBoundingClientRect();
        for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
          const s = getComputedStyle(a);
          if (s.overflowX !== 'hidden' && s.overflowX !== 'clip') continue;
          const outer = a.getBoundingClientRect();
          cut ||= inner.left < outer.left - 1 || inner.right > outer.right + 1;
        }
        const titled = el.closest<HTMLElement>('[title]')?.title.includes(name) ?? false;
        const label = el.getAttribute('aria-label');
        out.push({
          name,
          where: el.id || el.className,
          whole: !cut,
          reachable: titled && (label === null || label.includes(name)),
        });
      }
      return out;
    },
    { wanted: names, scope },
  );
}

describe.each(LANGUAGES)('set and scheme names (%s)', (lang) => {
  test.each([
    ['800×640', SMALL],
    ['360×640', { width: 360, height: 640 }],
  ])('whole, or whole on hover and to a screen reader, at %s', async (_, view) => {
    page = await openUi(site, seed(lang), view);
    const onStage = await namesShown(page, [LONG_NAME]);
    await page.click('#menu-toggle');
    await showTab(page, 'sets');
    // The starter sets' names, as their cards are named.
    const setNames = await page.$$eval('#sets-grid .card', (cards) =>
      cards.map((c) => c.getAttribute('aria-label')!),
    );
    expect(setNames.length).toBeGreaterThan(10);
    const inSets = await namesShown(page, setNames, '#menu');
    await showTab(page, 'schemes');
    const inSchemes = await namesShown(page, [LONG_NAME], '#menu');
    // Each name is found where it is shown.
    expect(onStage.map((n) => n.where)).toContain('set-name');
    expect(new Set(inSets.map((n) => n.name))).toEqual(new Set(setNames));
    expect(inSchemes.length).toBeGreaterThan(0);
    const lost = [...onStage, ...inSets, ...inSchemes].filter((n) => !n.whole && !n.reachable);
    expect(lost).toEqual([]);
    // In the sheet there is room: the cards show every name whole.
    expect([...inSets, ...inSchemes].filter((n) => !n.whole)).toEqual([]);
  });
});
