// The open menu sheet on each tab, on a desktop window and a phone-sized
// one, compared with reference pictures. Only the sheet is captured: it is
// opaque, so the stage behind it cannot move the result. Run with
// UPDATE_REFERENCES=1 to write new references (and look at them).
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { openSite, type PageSite } from '../support/browser';
import { closeUi, KEY, openUi } from './ui-page';

const REFERENCES = fileURLToPath(new URL('./ui-references/', import.meta.url));
const UPDATE = process.env.UPDATE_REFERENCES === '1';
const CHANNEL_TOLERANCE = 24;
const MAX_DIFFERING_SHARE = 0.0002;
const TABS = ['scene', 'tempos', 'sets', 'schemes', 'practice', 'settings'] as const;

const SEED = {
  [KEY.scene]: [
    { x: 0.25, length: 0.5, material: 5, note: 13, voicing: 3, bpm: 60, seq: 1 },
    { x: 0.5, length: 0.35, material: 1, bpm: 120, seq: 2 },
    { x: 0.75, length: 0.3, material: 4, note: 17, offset: 0.25, bpm: 84, seq: 3 },
  ],
  [KEY.schemes]: [
    {
      name: 'Evening bells',
      presets: [60, 84],
      balls: [{ x: 0.5, length: 0.4, material: 1 }],
      savedAt: 2,
    },
    { name: 'Practice', presets: [], balls: [], savedAt: 1 },
  ],
  [KEY.musical]: '1',
  [KEY.measure]: '3',
};

interface Comparison {
  differing: number;
  worst: number;
}

// Both pictures decoded in the page and compared channel by channel.
function comparePngs(
  page: Page,
  actual: string,
  reference: string,
  tolerance: number,
): Promise<Comparison> {
  return page.evaluate(
    async ({ actual, reference, tolerance }) => {
      const decode = async (base64: string) => {
        const image = new Image();
        image.src = 'data:image/png;base64,' + base64;
        await image.decode();
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const ctx = canvas.getContext('2d')!;
        ctx.drawImage(image, 0, 0);
        return ctx.getImageData(0, 0, image.width, image.height);
      };
      const [a, b] = await Promise.all([decode(actual), decode(reference)]);
      if (a.width !== b.width || a.height !== b.height)
        return { differing: a.width * a.height, worst: 255 };
      let differing = 0;
      let worst = 0;
      for (let i = 0; i < a.data.length; i += 4) {
        const d = Math.max(
          Math.abs(a.data[i]! - b.data[i]!),
          Math.abs(a.data[i + 1]! - b.data[i + 1]!),
          Math.abs(a.data[i + 2]! - b.data[i + 2]!),
        );
        if (d > worst) worst = d;
        if (d > tolerance) differing++;
      }
      return { differing, worst };
    },
    { actual, reference, tolerance },
  );
}

let site: PageSite;
beforeAll(async () => {
  site = await openSite();
});
afterAll(async () => {
  await site?.close();
});

describe.each([
  ['wide', 1280, 800],
  ['narrow', 360, 640],
])('the sheet on a %s window', (size, width, height) => {
  let page: Page | undefined;
  beforeAll(async () => {
    page = await openUi(site, SEED, { width, height });
    await page.click('#menu-toggle');
  });
  afterAll(() => closeUi(page));

  test.each(TABS)('%s tab', async (tab) => {
    const p = page!;
    await p.click(`#tab-${tab}`);
    // No pointer resting on a control.
    await p.mouse.move(0, height - 1);
    const png = (await p.locator('.sheet').screenshot({ animations: 'disabled' })).toString(
      'base64',
    );
    const name = `${tab}-${size}.png`;
    const file = join(REFERENCES, name);
    if (UPDATE) {
      mkdirSync(REFERENCES, { recursive: true });
      writeFileSync(file, Buffer.from(png, 'base64'));
      return;
    }
    expect(existsSync(file), `no reference ${file}; run with UPDATE_REFERENCES=1`).toBe(true);
    const result = await comparePngs(
      p,
      png,
      readFileSync(file).toString('base64'),
      CHANNEL_TOLERANCE,
    );
    const { width: w, height: h } = (await p.locator('.sheet').boundingBox())!;
    const share = result.differing / (w * h);
    if (share > MAX_DIFFERING_SHARE) {
      const dir = join(tmpdir(), 'zendula-ui');
      mkdirSync(dir, { recursive: true });
      writeFileSync(join(dir, name), Buffer.from(png, 'base64'));
      expect.fail(
        `${name}: ${result.differing} pixels differ by more than ${CHANNEL_TOLERANCE} ` +
          `(worst ${result.worst}); this run's picture is in ${dir}`,
      );
    }
  });
});
