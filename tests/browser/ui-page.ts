// The built page driven as a user drives it, for the tests of the controls
// and the menu sheet: a fresh profile per page, storage seeded before the
// first load only, and readers for what the page stores.
import type { Page } from 'playwright-core';
import type { PageSite } from '../support/browser';
import { KEYS } from '../../web/storage/stored';
import { seedStorage } from '../support/seed-storage';

// The keys the page stores under, as the storage table names them.
export const KEY = KEYS;

export interface StoredBall {
  x: number;
  length: number;
  material: number;
  note?: number;
  offset?: number;
  voicing?: number;
  bpm?: number;
  seq?: number;
  playing?: boolean;
}

/**
 * Opens the page at the given size. `seed` is written to localStorage before
 * the first load only, so a reload shows what the page itself stored;
 * `probes` run in the page before its own script, at every load.
 */
export async function openUi(
  site: PageSite,
  seed: Record<string, unknown> = {},
  viewport = { width: 1280, height: 800 },
  probes: (() => void)[] = [],
): Promise<Page> {
  const context = await site.newContext({ viewport });
  await seedStorage(context, seed);
  for (const probe of probes) await context.addInitScript(probe);
  const page = await context.newPage();
  await page.goto('/');
  await booted(page);
  return page;
}

// The boot has run once the instrument menu holds its twelve buttons.
export async function booted(page: Page): Promise<void> {
  await page.waitForFunction(
    () => document.querySelectorAll('#materials-menu .tool').length === 12,
  );
}

export async function reload(page: Page): Promise<void> {
  await page.reload();
  await booted(page);
}

export async function closeUi(page: Page | undefined): Promise<void> {
  await page?.context().close();
}

/** Probes for `openUi`: what the page hands to the platform, kept in the page. */
export const PROBES = {
  // Every call of navigator.vibrate, with its time, as window.vibrations;
  // the platform itself never vibrates.
  vibrations: () => {
    const calls: { at: number; pattern: unknown }[] = [];
    (window as any).vibrations = calls;
    Object.defineProperty(Navigator.prototype, 'vibrate', {
      configurable: true,
      value: (pattern: unknown) => {
        calls.push({ at: performance.now(), pattern });
        return true;
      },
    });
  },
  // The texts the stage canvas shows as it is drawn, as window.drawnTexts:
  // those written on it, and those of every bitmap copied onto it (the
  // stage draws its bubbles and labels into bitmaps once and copies them).
  drawnTexts: () => {
    const w = window as any;
    w.drawnTexts = [];
    const textsOf = new WeakMap<object, string[]>();
    const isStage = (ctx: CanvasRenderingContext2D) => (ctx.canvas as HTMLElement).id === 'stage';
    const proto = CanvasRenderingContext2D.prototype;
    const { fillText, clearRect, drawImage } = proto;
    proto.fillText = function (text, ...rest) {
      if (isStage(this)) w.drawnTexts.push(text);
      else textsOf.set(this.canvas, [...(textsOf.get(this.canvas) ?? []), text]);
      return fillText.call(this, text, ...rest);
    };
    proto.clearRect = function (x, y, width, height) {
      if (x <= 0 && y <= 0 && width >= this.canvas.width && height >= this.canvas.height) {
        textsOf.delete(this.canvas);
      }
      return clearRect.call(this, x, y, width, height);
    };
    proto.drawImage = function (this: CanvasRenderingContext2D, image: any, ...rest: any[]) {
      if (isStage(this)) w.drawnTexts.push(...(textsOf.get(image) ?? []));
      return (drawImage as any).call(this, image, ...rest);
    } as typeof drawImage;
  },
};

/**
 * The texts that one whole frame of the stage shows (needs
 * PROBES.drawnTexts). A window resize makes the stage draw a whole frame.
 */
export function textsOfOneFrame(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    await frame();
    (window as any).drawnTexts = [];
    window.dispatchEvent(new Event('resize'));
    await frame();
    return [...(window as any).drawnTexts];
  });
}

export function stored(page: Page, key: string): Promise<string | null> {
  return page.evaluate((k) => localStorage.getItem(k), key);
}

export async function storedJson<T = unknown>(page: Page, key: string): Promise<T | null> {
  const raw = await stored(page, key);
  return raw === null ? null : (JSON.parse(raw) as T);
}

export function storedScene(page: Page): Promise<StoredBall[] | null> {
  return storedJson<StoredBall[]>(page, KEY.scene);
}

export function textOf(page: Page, selector: string): Promise<string> {
  return page.$eval(selector, (el) => el.textContent ?? '');
}

export function isHidden(page: Page, selector: string): Promise<boolean> {
  return page.$eval(selector, (el) => (el as HTMLElement).hidden);
}

export function texts(page: Page, selector: string): Promise<string[]> {
  return page.$$eval(selector, (els) => els.map((el) => el.textContent ?? ''));
}

/** Silent balls spread evenly, each hanging at `length` of the stage height. */
export function restingBalls(
  count: number,
  length = 0.6,
  more: Partial<StoredBall> = {},
): StoredBall[] {
  return Array.from({ length: count }, (_, i) => ({
    x: (i + 1) / (count + 1),
    length,
    material: 1,
    bpm: 100,
    seq: i + 1,
    ...more,
  }));
}
