// The player's strikes beside the real page's stage, fed through the same
// events listening emits: hidden until listening is on, a mark per strike
// where its deviation puts it and in its ball's colour, the figures in
// words, and all of them read out only when the button asks.
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import { openStagePage } from './stage-support';
import { restingBalls } from './ui-page';
import { KEYS } from '../../web/storage/stored';

const site = useDevSite();

interface Mark {
  left: number; // px from the strip's left edge, of the mark's centre
  colour: string;
  opacity: number;
}

async function marks(page: Page): Promise<{ width: number; marks: Mark[] }> {
  return page.$eval('#timing-strip', (strip) => {
    // Marks are placed inside the strip's border.
    const box = strip.getBoundingClientRect();
    const inside = box.left + strip.clientLeft;
    return {
      width: strip.clientWidth,
      marks: [...strip.querySelectorAll<HTMLElement>('.timing-mark')].map((m) => {
        const b = m.getBoundingClientRect();
        return {
          left: b.left + b.width / 2 - inside,
          colour: getComputedStyle(m).backgroundColor,
          opacity: Number(getComputedStyle(m).opacity),
        };
      }),
    };
  });
}

// Feeds strikes [time, ball, deviation (s), silent] into the page's strip.
const feed = (page: Page, hits: [number, number, number, boolean][]) =>
  page.evaluate((hits) => {
    const w = window as any;
    for (const [time, ball, deviation, silent] of hits) {
      w.listening.emit('hit', { time, ball, deviation, silent });
    }
  }, hits);

describe('the timing strip', () => {
  let page: Page;
  beforeAll(async () => {
    // Ball 1 of wood, ball 2 of glass.
    const [a, b] = restingBalls(2, 0.4);
    page = await openStagePage(site, {
      [KEYS.scene]: JSON.stringify([
        { ...a, material: 0 },
        { ...b, material: 2 },
      ]),
    });
    // The page's own modules, as the dev server gives them to the app (an
    // import written here would be rewritten for the test's side).
    await page.evaluate(() => {
      (window as any).load = new Function('path', 'return import(path)');
    });
    await page.evaluate(async () => {
      const w = window as any;
      const { Emitter } = await w.load('/web/scene/emitter.ts');
      w.listening = new Emitter();
      w.app.timing.listenTo(w.listening);
      w.spoken = [];
      new MutationObserver(() =>
        w.spoken.push(document.getElementById('announcer')!.textContent!.replace(/\u00a0/g, '')),
      ).observe(document.getElementById('announcer')!, { childList: true, characterData: true });
    });
  });
  afterAll(() => page.context().close());

  test('shows nothing, and takes no strike, until listening is on', async () => {
    await feed(page, [[1, 1, 0.05, false]]);
    expect(await page.isHidden('#timing')).toBe(true);
    await page.evaluate(() => (window as any).app.timing.setActive(true));
    expect(await page.isVisible('#timing')).toBe(true);
    expect((await marks(page)).marks).toEqual([]);
    expect(await page.textContent('#timing-figures')).toBe('');
  });

  test('marks each strike early left, late right, in its ball’s colour, the older fainter', async () => {
    await feed(page, [
      [10, 1, -0.05, false],
      [10.5, 2, 0, false],
      [11, 1, 0.025, false],
      [11.5, 2, 0.3, false],
    ]);
    const { width, marks: shown } = await marks(page);
    // Within a pixel: a mark is 4 px wide, and 100 ms spans half the strip.
    const at = (deviation: number) =>
      width * (0.5 + Math.max(-1, Math.min(1, deviation / 0.1)) / 2);
    expect(shown.map((m) => m.left)).toEqual(
      [-0.05, 0, 0.025, 0.3].map((d) => expect.closeTo(at(d), 0)),
    );
    const wood = 'rgb(226, 176, 112)';
    const glass = 'rgb(238, 248, 255)';
    expect(shown.map((m) => m.colour)).toEqual([wood, glass, wood, glass]);
    const opacities = shown.map((m) => m.opacity);
    expect(opacities.at(-1)).toBe(1);
    expect([...opacities].sort((x, y) => x - y)).toEqual(opacities);
    expect(
      await page.$$eval('#timing-figures div', (els) => els.map((e) => e.textContent)),
    ).toEqual(['Last strike: 300 ms late', 'Last 4: mean 69 ms late, spread 136 ms']);
  });

  test('keeps the last 16 marks, and tells the first strike after a silence', async () => {
    const hits: [number, number, number, boolean][] = [];
    for (let i = 0; i < 20; i++)
      hits.push([20 + i / 2, 1, i < 18 ? -0.01 : -0.03, i >= 14 && i < 18]);
    await feed(page, hits);
    expect((await marks(page)).marks).toHaveLength(16);
    const figures = await page.textContent('#timing-figures');
    expect(figures).toContain('After the silence: 30 ms early');
    expect(figures).toContain('Last strike: 30 ms early');
  });

  test('says every figure once, when asked, and no strike by itself; in Spanish too', async () => {
    const before = await page.evaluate(() => (window as any).spoken.length);
    await feed(page, [[40, 1, 0.012, false]]);
    expect(await page.evaluate(() => (window as any).spoken.length)).toBe(before);
    await page.click('#timing-read');
    const said = await page.evaluate(() => (window as any).spoken.at(-1));
    expect(said).toMatch(/^Last strike: 12 ms late\. Last 16: mean \d+ ms early, spread \d+ ms\. /);
    expect(said).toContain('After the silence: 30 ms early.');
    expect(await page.textContent('#timing-read')).toBe('Read my timing');

    await page.evaluate(async () => {
      const { setLanguage } = await (window as any).load('/web/texts/i18n.ts');
      setLanguage('es');
      (window as any).app.timing.applyTexts();
    });
    expect(await page.textContent('#timing-read')).toBe('Leer mi tiempo');
    await page.click('#timing-read');
    expect(await page.evaluate(() => (window as any).spoken.at(-1))).toMatch(
      /^Último golpe: 12 ms tarde\. /,
    );
  });

  test('hides when listening goes off, and starts afresh when it comes back', async () => {
    await page.evaluate(() => (window as any).app.timing.setActive(false));
    expect(await page.isHidden('#timing')).toBe(true);
    await page.evaluate(() => (window as any).app.timing.setActive(true));
    expect((await marks(page)).marks).toEqual([]);
  });
});
