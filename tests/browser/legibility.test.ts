// Every text legible against what lies behind it, in both languages: the
// page's texts as axe-core's colour-contrast rule judges them, and those it
// cannot judge (the texts over the stage's picture, the tone labels drawn
// on the canvas, the glyphs of icons) by their least contrast against the
// very pixels behind them. The wordmark's letters stand apart.
import { afterEach, describe, expect, test } from 'vitest';
import { createRequire } from 'node:module';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { contrastRatio, leastContrast, parseCssColor, type Rgba } from '../support/contrast';
import { seedStorage } from '../support/seed-storage';
import { booted, closeUi, KEY, openUi, type StoredBall } from './ui-page';

const AXE = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
// WCAG AA: 4.5:1 for text, 3:1 for large text.
const SMALL_TEXT = 4.5;
const LARGE_TEXT = 3;
const TABS = ['scene', 'tempos', 'sets', 'schemes', 'practice', 'settings'] as const;
const LANGUAGES = ['en', 'es'] as const;
const VIEW = { width: 1280, height: 800 };

// Resting balls (the hint stays until one swings) placed so that threads
// cross what they can: the first hangs through the ball info, the third
// through the second's tone label (which sits 0.43 of a thread's length
// to the right of its pivot), and the fourth's short thread hangs its ball
// where its own label would be.
const BALLS: StoredBall[] = [
  { x: 0.06, length: 0.5, material: 2, bpm: 100, seq: 1 },
  { x: 0.35, length: 0.5, material: 1, bpm: 100, seq: 2 },
  { x: 0.35 + (0.43 * 0.5 * VIEW.height) / VIEW.width, length: 0.7, material: 3, seq: 3 },
  { x: 0.8, length: 0.35, material: 8, note: 20, bpm: 72, seq: 4 },
];

function seed(lang: string, more: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    [KEY.language]: lang,
    [KEY.scene]: BALLS,
    [KEY.musical]: '1',
    [KEY.setLabel]: { type: 'builtin', id: 'metro90' },
    [KEY.schemes]: [
      { name: 'Evening bells', presets: [60], balls: [{ x: 0.5, length: 0.4, material: 1 }] },
    ],
    ...more,
  };
}

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

interface AxeNode {
  target: string[];
  failureSummary?: string;
}

/**
 * axe-core's colour-contrast rule over `scope`: the texts it found too
 * faint, and those it could not judge (a text over the stage's canvas, a
 * glyph for an icon), which are then measured in pixels.
 */
async function axeContrast(p: Page, scope: string) {
  if (!(await p.evaluate(() => 'axe' in window))) await p.addScriptTag({ path: AXE });
  const result = await p.evaluate(async (include) => {
    const axe = (window as any).axe;
    const r = await axe.run({ include: [include] }, { runOnly: ['color-contrast'] });
    const nodes = (list: { nodes: AxeNode[] }[]) => list.flatMap((v) => v.nodes);
    return { violations: nodes(r.violations), incomplete: nodes(r.incomplete) };
  }, scope);
  return {
    violations: (result.violations as AxeNode[]).map(
      (n) => `${n.target.join(' ')}: ${n.failureSummary}`,
    ),
    unjudged: (result.incomplete as AxeNode[]).map((n) => n.target[0]!),
  };
}

// The contrast WCAG AA asks of a text of this size: large text (24 px, or
// 18.66 px bold) 3:1, any other 4.5:1.
function needed(px: number, weight: number): number {
  return px >= 24 || (px >= 18.66 && weight >= 700) ? LARGE_TEXT : SMALL_TEXT;
}

/**
 * Every text in `scope` legible: none faint by axe-core's judgement, and
 * each it could not judge measured against the pixels behind it. Returns
 * what fails, with its figures; `figures` collects every measured ratio.
 */
async function illegibleTexts(
  p: Page,
  scope: string,
  where: string,
  figures: string[] = [],
): Promise<string[]> {
  const { violations, unjudged } = await axeContrast(p, scope);
  const failing = violations.map((v) => `${where}: ${v}`);
  for (const selector of unjudged) {
    const { ratio, need } = await pageTextContrast(p, selector);
    figures.push(`${where} ${selector} ${ratio.toFixed(2)}`);
    if (ratio < need) failing.push(`${where}: ${selector} ${ratio.toFixed(2)}:1 < ${need}:1`);
  }
  return failing;
}

describe.each(LANGUAGES)('every text legible against what is behind it (%s)', (lang) => {
  test('on the stage, with the dock switched off and on, and on every tab of the sheet', async () => {
    page = await openUi(site, seed(lang), VIEW);
    await page.mouse.move(VIEW.width / 2, VIEW.height - 1);
    await frames(page);
    const figures: string[] = [];
    const failing = await illegibleTexts(page, 'body', 'stage', figures);
    for (const id of ['mute-btn', 'pause-btn', 'lock-btn']) await page.click(`#${id}`);
    await page.mouse.move(VIEW.width / 2, VIEW.height - 1);
    await frames(page);
    failing.push(...(await illegibleTexts(page, '#dock', 'dock on', figures)));
    await page.click('#lock-btn');
    await page.click('#menu-toggle');
    for (const tab of TABS) {
      await page.click(`#tab-${tab}`);
      await page.mouse.move(0, VIEW.height - 1);
      failing.push(...(await illegibleTexts(page, '#menu', tab, figures)));
    }
    // The figures, for the record of what the page shows.
    console.log(`measured (${lang}): ${figures.join('; ')}`);
    expect(failing).toEqual([]);
  });
});

// The stage's next frames drawn, so that what is measured is on screen.
function frames(p: Page, count = 3): Promise<void> {
  return p.evaluate(async (n) => {
    for (let i = 0; i < n; i++) await new Promise((r) => requestAnimationFrame(r));
  }, count);
}

// RGBA bytes of a screenshot of a page rectangle, decoded in the page.
async function pixelsOf(p: Page, clip: { x: number; y: number; width: number; height: number }) {
  const png = (await p.screenshot({ clip })).toString('base64');
  return p.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(image, 0, 0);
    return Array.from(ctx.getImageData(0, 0, image.width, image.height).data);
  }, png);
}

/**
 * The least contrast of a page text: every colour its text is written in
 * (through the opacity of the element and its ancestors), against a
 * screenshot of the boxes of its text taken with the text made transparent
 * (so that the backing and the picture behind it show).
 */
async function pageTextContrast(
  p: Page,
  selector: string,
): Promise<{ ratio: number; need: number }> {
  const found = await p.evaluate((sel) => {
    const el = document.querySelector(sel) as HTMLElement;
    let opacity = 1;
    for (let a: Element | null = el; a; a = a.parentElement)
      opacity *= +getComputedStyle(a).opacity;
    const texts: { color: string; px: number; weight: number }[] = [];
    const boxes: { x: number; y: number; width: number; height: number }[] = [];
    // A select shows its chosen option, which has no box of its own.
    if (el instanceof HTMLSelectElement) {
      const style = getComputedStyle(el);
      const r = el.getBoundingClientRect();
      const pad = (k: string) => parseFloat(style.getPropertyValue(k));
      texts.push({ color: style.color, px: parseFloat(style.fontSize), weight: +style.fontWeight });
      boxes.push({
        x: r.x + pad('padding-left') + 1,
        y: r.y + 4,
        width: r.width - pad('padding-left') - pad('padding-right') - 2,
        height: r.height - 8,
      });
    }
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent?.trim()) continue;
      const style = getComputedStyle(node.parentElement!);
      texts.push({ color: style.color, px: parseFloat(style.fontSize), weight: +style.fontWeight });
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const r of range.getClientRects()) {
        const x = Math.max(0, r.x);
        const y = Math.max(0, r.y);
        const width = Math.min(innerWidth, r.right) - x;
        const height = Math.min(innerHeight, r.bottom) - y;
        if (width >= 1 && height >= 1) boxes.push({ x, y, width, height });
      }
    }
    return { texts, boxes, opacity };
  }, selector);
  expect(found.boxes.length, `${selector} shows no text`).toBeGreaterThan(0);
  const style = await p.addStyleTag({
    content: `${selector}, ${selector} * { color: transparent !important; text-shadow: none !important; }`,
  });
  await frames(p, 1);
  const behind: number[] = [];
  for (const box of found.boxes) behind.push(...(await pixelsOf(p, box)));
  await style.evaluate((el) => (el as Element).remove());
  const ratios = found.texts.map((t) => {
    const c = parseCssColor(t.color);
    return {
      ratio: leastContrast({ rgb: c.rgb, alpha: c.alpha * found.opacity }, behind),
      need: needed(t.px, t.weight),
    };
  });
  // The text that falls shortest of what it needs decides.
  return ratios.reduce((worst, r) => (r.ratio / r.need < worst.ratio / worst.need ? r : worst));
}

interface DrawnLabel {
  text: string;
  color: string;
  box: { x: number; y: number; width: number; height: number };
}

// The tone labels go into the still layer, a canvas of the stage's size
// under the threads and balls. This probe records each label's colour and
// device box there and leaves the label out, so that the stage's pixels in
// that box are what the label would stand on.
function leaveLabelsOut(): void {
  const w = window as any;
  w.toneLabels = new Map<string, DrawnLabel>();
  const proto = CanvasRenderingContext2D.prototype;
  const { fillText, fillRect } = proto;
  const stillLayer = (ctx: CanvasRenderingContext2D) => {
    const stage = document.getElementById('stage') as HTMLCanvasElement | null;
    const c = ctx.canvas;
    return stage !== null && c !== stage && c.width === stage.width && c.height === stage.height;
  };
  proto.fillRect = function (x, y, width, height) {
    // The background, drawn first: the layer is drawn anew.
    if (stillLayer(this) && x <= 0 && y <= 0) w.toneLabels.clear();
    return fillRect.call(this, x, y, width, height);
  };
  proto.fillText = function (text, x, y, ...rest) {
    if (!stillLayer(this) || /delete|eliminar|borrar/i.test(text)) {
      return fillText.call(this, text, x, y, ...rest);
    }
    const m = this.measureText(text);
    const t = this.getTransform();
    const left = (x - m.actualBoundingBoxLeft) * t.a + t.e;
    const top = (y - m.actualBoundingBoxAscent) * t.d + t.f;
    const right = (x + m.actualBoundingBoxRight) * t.a + t.e;
    const bottom = (y + m.actualBoundingBoxDescent) * t.d + t.f;
    const box = {
      x: Math.floor(left) - 1,
      y: Math.floor(top) - 1,
      width: Math.ceil(right - left) + 2,
      height: Math.ceil(bottom - top) + 2,
    };
    w.toneLabels.set(`${text}@${box.x},${box.y}`, { text, color: String(this.fillStyle), box });
  };
}

async function toneLabelContrasts(p: Page): Promise<{ text: string; ratio: number }[]> {
  await frames(p);
  const labels = await p.evaluate(() => {
    const stage = document.getElementById('stage') as HTMLCanvasElement;
    const ctx = stage.getContext('2d')!;
    return [...((window as any).toneLabels as Map<string, DrawnLabel>).values()].map((l) => ({
      ...l,
      behind: Array.from(ctx.getImageData(l.box.x, l.box.y, l.box.width, l.box.height).data),
    }));
  });
  return labels.map((l) => ({
    text: l.text,
    ratio: leastContrast(parseCssColor(l.color), l.behind),
  }));
}

describe('the arithmetic of contrast', () => {
  test.each([
    ['#ffffff', '#000000', 21],
    ['#777777', '#ffffff', 4.48],
    ['#767676', '#ffffff', 4.54],
  ])('%s on %s is %f:1', (a, b, ratio) => {
    expect(contrastRatio(parseCssColor(a).rgb, parseCssColor(b).rgb)).toBeCloseTo(ratio, 2);
  });

  test('a half-transparent text is measured as it is painted', () => {
    const grey: Rgba = { rgb: [255, 255, 255], alpha: 0.5 };
    // Laid over in sRGB, as the browsers paint: white at half over black is 127.5.
    expect(leastContrast(grey, [0, 0, 0, 255])).toBeCloseTo(
      contrastRatio([127.5, 127.5, 127.5], [0, 0, 0]),
      3,
    );
    // The worst pixel decides.
    expect(leastContrast(grey, [0, 0, 0, 255, 200, 200, 200, 255])).toBeCloseTo(
      contrastRatio([227.5, 227.5, 227.5], [200, 200, 200]),
      3,
    );
  });
});

// Drawn on the canvas, where axe-core cannot read them.
describe.each(LANGUAGES)('the tone labels on the stage, measured (%s)', (lang) => {
  test('each against the stage and the threads behind it', async () => {
    page = await openUi(site, seed(lang), VIEW, [leaveLabelsOut]);
    const labels = await toneLabelContrasts(page);
    console.log(
      `tone labels (${lang}): ` + labels.map((l) => `${l.text} ${l.ratio.toFixed(2)}`).join(', '),
    );
    expect(labels.map((l) => l.text)).toHaveLength(BALLS.length);
    expect(labels.filter((l) => l.ratio < SMALL_TEXT)).toEqual([]);
  });
});

// Columns of a picture that hold ink (a pixel off the background by more
// than anti-aliasing's faint fringe), counted as runs: one run per glyph
// when no two glyphs touch or overlap.
function inkRuns(pixels: number[], width: number, height: number): number {
  const fringe = 40;
  const bg = pixels.slice(0, 3);
  let runs = 0;
  let inRun = false;
  for (let x = 0; x < width; x++) {
    let ink = false;
    for (let y = 0; y < height && !ink; y++) {
      const i = (y * width + x) * 4;
      ink = [0, 1, 2].some((c) => Math.abs(pixels[i + c]! - bg[c]!) > fringe);
    }
    if (ink && !inRun) runs++;
    inRun = ink;
  }
  return runs;
}

describe('the wordmark', () => {
  test.each(LANGUAGES)(
    'ZEN:DULA shows eight glyphs apart, on the stage and the sheet (%s)',
    async (lang) => {
      // Three device pixels per CSS pixel: a gap of a third of a pixel shows.
      const context = await site.newContext({ viewport: VIEW, deviceScaleFactor: 3 });
      await seedStorage(context, { [KEY.language]: lang, [KEY.scene]: [] });
      page = await context.newPage();
      await page.goto('/');
      await booted(page);
      const runsOf = async (selector: string) => {
        const el = page!.locator(selector);
        const box = (await el.boundingBox())!;
        // A little of the background on the left, where the count starts.
        const clip = { x: box.x - 2, y: box.y - 4, width: box.width + 4, height: box.height + 8 };
        const png = (await page!.screenshot({ clip })).toString('base64');
        const { pixels, width, height } = await page!.evaluate(async (base64) => {
          const image = new Image();
          image.src = 'data:image/png;base64,' + base64;
          await image.decode();
          const canvas = document.createElement('canvas');
          canvas.width = image.width;
          canvas.height = image.height;
          const ctx = canvas.getContext('2d')!;
          ctx.drawImage(image, 0, 0);
          const data = ctx.getImageData(0, 0, image.width, image.height).data;
          return { pixels: Array.from(data), width: image.width, height: image.height };
        }, png);
        return inkRuns(pixels, width, height);
      };
      const stage = await runsOf('#brand > span');
      await page.click('#menu-toggle');
      const sheet = await runsOf('#menu-title');
      expect({ stage, sheet }).toEqual({ stage: 8, sheet: 8 });
    },
  );
});
