// Export schemes… and Import… on the built page, with a stand-in for the
// desktop host: it keeps what the page asks in window.hostAsked, and the
// test answers as the host's file dialog would, on the same event.
import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { closeUi, isHidden, KEY, openUi, stored, storedJson, texts } from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

const host = () => {
  const asked: unknown[] = [];
  (window as any).hostAsked = asked;
  (window as any).webkit = {
    messageHandlers: { zendula: { postMessage: (m: unknown) => asked.push(m) } },
  };
};

const scheme = (name: string, savedAt: number, bpm: number) => ({
  name,
  presets: [60, 120],
  balls: [{ x: 0.5, length: 0.4, material: 8, bpm, seq: 1, playing: true }],
  savedAt,
});

interface Asked {
  type: string;
  id: number;
  content?: string;
}

async function lastAsked(p: Page): Promise<Asked> {
  await p.waitForFunction(() => (window as any).hostAsked.some((m: any) => m.type !== 'idle'));
  return p.evaluate(() => {
    const files = (window as any).hostAsked.filter((m: any) => m.type !== 'idle');
    (window as any).hostAsked.length = 0;
    return files.at(-1);
  });
}

function answer(p: Page, reply: Record<string, unknown>): Promise<void> {
  return p.evaluate((detail) => {
    window.dispatchEvent(new CustomEvent('zendula-file', { detail }));
  }, reply);
}

async function openSchemes(p: Page): Promise<void> {
  await p.click('#menu-toggle');
  await p.click('#tab-schemes');
}

const statusLine = (p: Page) => p.textContent('#scheme-file-status');

describe('schemes to and from a file', () => {
  test('without a desktop host there is no file dialog to offer', async () => {
    page = await openUi(site, { [KEY.schemes]: [scheme('A', 2, 60)] });
    await openSchemes(page);
    expect(await isHidden(page, '#scheme-file')).toBe(true);
    expect(await page.$$('#config-grid .card-pick')).toHaveLength(0);
  });

  test('the ticked schemes go to the file; an import asks on a kept name', async () => {
    page = await openUi(
      site,
      { [KEY.schemes]: [scheme('A', 2, 60), scheme('B', 1, 90)] },
      undefined,
      [host],
    );
    await openSchemes(page);
    expect(await texts(page, '#schemes-export, #schemes-import')).toEqual([
      'Export schemes…',
      'Import…',
    ]);
    // B left out of the file.
    await page.uncheck('#config-grid .card:nth-child(2) .card-pick input');
    await page.click('#schemes-export');
    const save = await lastAsked(page);
    expect(save.type).toBe('file-save');
    const file = JSON.parse(save.content!);
    expect(file.schemes.map((s: { name: string }) => s.name)).toEqual(['A']);
    await answer(page, { id: save.id, outcome: 'saved', path: '/home/ana/a.json' });
    await page.waitForFunction(
      () => document.querySelector('#scheme-file-status')!.textContent !== '',
    );
    expect(await statusLine(page)).toBe('Schemes exported: 1, to /home/ana/a.json');

    // The file back, with A changed and a new C: A clashes.
    file.schemes[0].balls[0].bpm = 150;
    file.schemes.push(scheme('C', 3, 200));
    await page.click('#schemes-import');
    const open = await lastAsked(page);
    expect(open.type).toBe('file-open');
    await answer(page, {
      id: open.id,
      outcome: 'opened',
      path: '/x',
      content: JSON.stringify(file),
    });
    await page.waitForSelector('#scheme-clash:not([hidden])');
    expect(await page.textContent('#scheme-clash-text')).toBe(
      'A scheme called “A” is kept already.',
    );
    // Nothing is stored while the question waits.
    expect((await storedJson<{ name: string }[]>(page, KEY.schemes))!.map((s) => s.name)).toEqual([
      'A',
      'B',
    ]);
    await page.click('#clash-keep-both');
    await page.waitForFunction(() => document.querySelectorAll('#config-grid .card').length === 4);
    expect(await statusLine(page)).toBe('Schemes imported: 2');
    expect(await isHidden(page, '#scheme-clash')).toBe(true);
    expect(await texts(page, '#config-grid .card-title')).toEqual(['C', 'A', 'A (2)', 'B']);
    const kept = (await storedJson<ReturnType<typeof scheme>[]>(page, KEY.schemes))!;
    expect(kept.find((s) => s.name === 'A (2)')!.balls[0]!.bpm).toBe(150);
    expect(kept.find((s) => s.name === 'A')!.balls[0]!.bpm).toBe(60);
  });

  test('a damaged file is said so, in the page’s language, and changes nothing', async () => {
    page = await openUi(
      site,
      { [KEY.schemes]: [scheme('A', 2, 60)], [KEY.language]: 'es' },
      undefined,
      [host],
    );
    const before = await stored(page, KEY.schemes);
    await openSchemes(page);
    expect(await texts(page, '#schemes-export, #schemes-import')).toEqual([
      'Exportar esquemas…',
      'Importar…',
    ]);
    await page.click('#schemes-import');
    const open = await lastAsked(page);
    const damaged =
      '{"format":"zendula.schemes","version":1,"schemes":[{"name":"N","presets":"60"}]}';
    await answer(page, { id: open.id, outcome: 'opened', path: '/x', content: damaged });
    await page.waitForFunction(
      () => document.querySelector('#scheme-file-status')!.textContent !== '',
    );
    expect(await statusLine(page)).toBe(
      'Ese archivo de esquemas está dañado. No se ha importado nada.',
    );
    expect(await stored(page, KEY.schemes)).toBe(before);
    expect(await texts(page, '#config-grid .card-title')).toEqual(['A']);
  });
});
