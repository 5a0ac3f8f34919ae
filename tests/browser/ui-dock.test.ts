// The controls around the stage on the built page: the dock, the instrument
// menu and the ball-count chip, each checked on the page and in storage.
import { afterEach, describe, expect, test } from 'vitest';
import { useBuiltSite } from '../support/suite';
import type { Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { BUILT_WEB } from '../support/browser';
import {
  closeUi,
  isHidden,
  KEY,
  openUi,
  reload,
  restingBalls,
  stored,
  storedScene,
  textOf,
  texts,
} from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

// A press and release in the upper stage, away from every ball.
async function pressStage(page: Page, x: number, y = 60): Promise<void> {
  await page.mouse.click(x, y);
}

describe('dock', () => {
  test('the chord button cycles the six chords for new balls and changes no ball', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2, 0.6, { voicing: 2 }) });
    const sceneBefore = await storedScene(page);
    const infoBefore = await textOf(page, '#ball-info');
    expect(infoBefore).toContain('Power');

    const seen: [string, string | null][] = [];
    for (let i = 0; i < 6; i++) {
      await page.click('#voicing-btn');
      seen.push([await textOf(page, '#voicing-btn'), await stored(page, KEY.voicing)]);
    }
    expect(seen).toEqual([
      ['New balls: Octave', '1'],
      ['New balls: Power', '2'],
      ['New balls: Major', '3'],
      ['New balls: Minor', '4'],
      ['New balls: Sus4', '5'],
      ['New balls: Single', '0'],
    ]);
    expect(await storedScene(page)).toEqual(sceneBefore);
    expect(await textOf(page, '#ball-info')).toBe(infoBefore);
  });

  test('lock hides the ball info and refuses presses on the stage until unlocked', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(1) });
    expect(await isHidden(page, '#ball-info')).toBe(false);
    await page.click('#lock-btn');
    expect(await textOf(page, '#lock-btn')).toBe('Unlock');
    expect(await page.$eval('#lock-btn', (el) => el.classList.contains('active'))).toBe(true);
    expect(await page.evaluate(() => document.body.classList.contains('locked'))).toBe(true);
    expect(await isHidden(page, '#ball-info')).toBe(true);

    await pressStage(page, 200);
    await page.waitForTimeout(150);
    expect(await textOf(page, '#ball-count')).toBe('1/12');
    expect(await storedScene(page)).toHaveLength(1);
    expect(await isHidden(page, '#ball-info')).toBe(true);

    await page.click('#lock-btn');
    expect(await textOf(page, '#lock-btn')).toBe('Lock');
    expect(await page.evaluate(() => document.body.classList.contains('locked'))).toBe(false);
    await page.waitForFunction(() => !document.getElementById('ball-info')!.hidden, null, {
      timeout: 500,
    });
    await pressStage(page, 200);
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '2/12');
    expect(await storedScene(page)).toHaveLength(2);
  });

  test.each([
    ['en', ['Pause', 'Resume', 'New balls: Major', 'Chord for new balls: Major']],
    ['es', ['Pausa', 'Reanudar', 'Bolas nuevas: Mayor', 'Acorde para bolas nuevas: Mayor']],
  ] as const)(
    'in %s, Pause reads and is named Resume while paused; the chord button says it is for new balls',
    async (lang, [pause, resume, chord, chordName]) => {
      page = await openUi(site, {
        [KEY.scene]: restingBalls(1),
        [KEY.language]: lang,
        [KEY.voicing]: '3',
      });
      const names = async () => ({
        pause: await page!.getByRole('button', { name: pause, exact: true }).count(),
        resume: await page!.getByRole('button', { name: resume, exact: true }).count(),
        text: await textOf(page!, '#pause-btn'),
        pressed: await page!.getAttribute('#pause-btn', 'aria-pressed'),
      });
      // The name tells the state: no pressed state to say it twice.
      expect(await names()).toEqual({ pause: 1, resume: 0, text: pause, pressed: null });
      await page.click('#pause-btn');
      expect(await names()).toEqual({ pause: 0, resume: 1, text: resume, pressed: null });
      // Paused by its key, and paused when the page opens: the same words.
      await reload(page);
      expect(await names()).toEqual({ pause: 0, resume: 1, text: resume, pressed: null });
      await page.keyboard.press('Space');
      expect(await names()).toEqual({ pause: 1, resume: 0, text: pause, pressed: null });

      expect(await textOf(page, '#voicing-btn')).toBe(chord);
      expect(await page.getByRole('button', { name: chordName, exact: true }).count()).toBe(1);
    },
  );

  test('mute and pause light up; only the pause survives a reload', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(1) });
    const active = (id: string) => page!.$eval(id, (el) => el.classList.contains('active'));
    await page.click('#mute-btn');
    await page.click('#pause-btn');
    expect([await active('#mute-btn'), await active('#pause-btn')]).toEqual([true, true]);
    expect(await textOf(page, '#mute-btn')).toBe('Mute');
    expect(await stored(page, KEY.paused)).toBe('1');
    await reload(page);
    expect([await active('#mute-btn'), await active('#pause-btn')]).toEqual([false, true]);
    await page.click('#pause-btn');
    expect(await active('#pause-btn')).toBe(false);
    expect(await stored(page, KEY.paused)).toBe('0');
  });
});

describe('instrument menu', () => {
  test('open at the very first start; after that it opens as it was left, closed by a choice or its toggle', async () => {
    page = await openUi(site);
    expect(await isHidden(page, '#materials-menu')).toBe(false);
    expect(await texts(page, '#materials-menu .tool.active')).toEqual(['Bell']);
    await page.click('#materials-menu .tool:has-text("Organ")');
    expect(await isHidden(page, '#materials-menu')).toBe(true);
    expect(await stored(page, KEY.material)).toBe('5');
    expect(await stored(page, KEY.materialsOpen)).toBe('0');

    await reload(page);
    expect(await isHidden(page, '#materials-menu')).toBe(true);
    await page.click('#materials-toggle');
    expect(await stored(page, KEY.materialsOpen)).toBe('1');
    await reload(page);
    expect(await isHidden(page, '#materials-menu')).toBe(false);
    expect(await texts(page, '#materials-menu .tool.active')).toEqual(['Organ']);
    // A new ball takes the chosen instrument.
    await pressStage(page, 200);
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '2/12');
    expect((await storedScene(page))!.map((b) => b.material)).toContain(5);

    await page.click('#materials-toggle');
    expect(await isHidden(page, '#materials-menu')).toBe(true);
    expect(await stored(page, KEY.materialsOpen)).toBe('0');
    await reload(page);
    expect(await isHidden(page, '#materials-menu')).toBe(true);
    await page.click('#materials-toggle');
    expect(await isHidden(page, '#materials-menu')).toBe(false);
    expect(await stored(page, KEY.materialsOpen)).toBe('1');
  });
});

describe('ball count', () => {
  test('twelve balls read 12/12 in red; no thirteenth is made; clearing drops the class', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(11, 0.7) });
    expect(await textOf(page, '#ball-count')).toBe('11/12');
    const full = () => page!.$eval('#ball-count', (el) => el.classList.contains('full'));
    expect(await full()).toBe(false);

    await pressStage(page, 640, 40);
    await page.waitForFunction(
      () => document.getElementById('ball-count')!.textContent === '12/12',
    );
    expect(await full()).toBe(true);
    expect(await storedScene(page)).toHaveLength(12);

    await pressStage(page, 100, 40);
    await page.waitForTimeout(150);
    expect(await textOf(page, '#ball-count')).toBe('12/12');
    expect(await storedScene(page)).toHaveLength(12);

    await page.click('#menu-toggle');
    await page.click('#scene-clear');
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '0/12');
    expect(await full()).toBe(false);
    expect(await storedScene(page)).toEqual([]);
    expect(await texts(page, '#scene-grid .empty')).toEqual(['Nothing saved yet.']);
  });
});

describe('a page missing some of its controls', () => {
  test('boots, runs the stage and leaves the missing controls inert', async () => {
    // The built page without its dock, instrument menu and menu sheet.
    const html = readFileSync(join(BUILT_WEB, 'index.html'), 'utf8')
      .replace(/<div id="dock">[\s\S]*?<\/div>/, '')
      .replace(/<div id="materials-menu"[^>]*><\/div>/, '')
      .replace(/<div id="menu"[\s\S]*<\/body>/, '</body>');
    expect(html).not.toMatch(/id="(dock|materials-menu|menu|mute-btn|tab-scene)"/);
    const context = await site.newContext({ viewport: { width: 1280, height: 800 } });
    await context.route(/\/(index\.html)?$/, (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body: html }),
    );
    page = await context.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('console', (m) => {
      if (m.text().includes('WASM init failed')) errors.push(m.text());
    });
    await page.goto('/');
    // The frame loop fills the ball info once the boot has finished.
    await page.waitForFunction(() => document.getElementById('ball-info')!.textContent !== '');
    await page.click('#sets-toggle');
    await page.click('#materials-toggle');
    await pressStage(page, 200);
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '2/12');
    expect(errors).toEqual([]);
  });
});
