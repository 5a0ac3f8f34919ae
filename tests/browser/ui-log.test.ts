// The Log tab on the real page, from a stored practice log: the three
// charts drawn from it with no figure shown until asked, the figures in
// their tables, clearing asked first and spoken, both languages.
import type { Page } from 'playwright-core';
import { afterEach, describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import { openStagePage } from './stage-support';
import { KEY } from './ui-page';

const site = useDevSite();

// Sessions begun `daysAgo` days before now, at the page's local 10:00:
// the body of a function that returns them.
const SESSIONS = `
  const at = (daysAgo) => {
    const d = new Date();
    d.setDate(d.getDate() - daysAgo);
    d.setHours(10, 0, 0, 0);
    return d.toISOString();
  };
  const s = (daysAgo, more) => ({
    start: at(daysAgo), seconds: 900, scheme: null, hits: 0, meanMs: null, spreadMs: null,
    silentMeanMs: null, routine: null, topBpm: null, ...more,
  });
  return [
    s(70, { scheme: 'Evening', topBpm: 70 }),
    s(9, { scheme: 'Evening', topBpm: 90 }),
    s(9, { seconds: 300, scheme: 'Evening', topBpm: 94 }),
    s(3, { scheme: 'Evening', topBpm: 100, hits: 120, meanMs: -8.5, spreadMs: 12.25 }),
    s(2, { scheme: 'Waltz, "slow"', topBpm: 84 }),
    s(0, { seconds: 1800, hits: 80, meanMs: 4, spreadMs: 20 }),
  ]`;

let page: Page | null = null;
afterEach(async () => {
  await page?.context().close();
  page = null;
});

// With `host`, a stand-in for the desktop host keeps what the page asks in
// window.hostAsked, and the test answers as its file dialog would.
async function openLog(language: string, host = false): Promise<Page> {
  // The log is seeded by a script, so that its days are the page's own.
  const p = await openStagePage(site, { [KEY.language]: language }, undefined, [
    ([text, host]: [string, boolean]) => {
      if (!localStorage.getItem('metronome.log.v1'))
        localStorage.setItem('metronome.log.v1', JSON.stringify(new Function(text)()));
      if (!host) return;
      const asked: unknown[] = [];
      (window as any).hostAsked = asked;
      (window as any).webkit = {
        messageHandlers: { zendula: { postMessage: (m: unknown) => asked.push(m) } },
      };
    },
    [SESSIONS, host],
  ]);
  await p.click('#menu-toggle');
  await p.click('#tab-log');
  return p;
}

interface Asked {
  type: string;
  id: number;
  suggestedName?: string;
  content?: string;
}

// The page's file requests since the last look (the host is also told
// when the stage keeps the screen awake, which is not one).
const fileRequests = (p: Page): Promise<Asked[]> =>
  p.evaluate(() => {
    const w = window as any;
    const files = w.hostAsked.filter((m: any) => m.type !== 'idle');
    w.hostAsked.length = 0;
    return files;
  });

// The one request the last click made, once it has come.
async function fileRequest(p: Page): Promise<Asked> {
  await p.waitForFunction(() => (window as any).hostAsked.some((m: any) => m.type !== 'idle'));
  const asked = await fileRequests(p);
  expect(asked).toHaveLength(1);
  return asked[0]!;
}

const answer = (p: Page, detail: Record<string, unknown>) =>
  p.evaluate((detail) => {
    window.dispatchEvent(new CustomEvent('zendula-file', { detail }));
  }, detail);

const statusSaid = async (p: Page): Promise<string> => {
  await p.waitForFunction(() => document.querySelector('#log-status')!.textContent !== '');
  return (await p.textContent('#log-status'))!;
};

const chart = (page: Page) =>
  page.evaluate(() => ({
    bars: [...document.querySelectorAll('#log-minutes .log-bar')].map((b) => ({
      day: (b as SVGElement).dataset.day,
      height: Number(b.getAttribute('height')),
    })),
    lines: [...document.querySelectorAll('#log-tempo polyline')].map(
      (l) => l.getAttribute('points')!.split(' ').length,
    ),
    legend: [...document.querySelectorAll('#log-legend .log-key')].map((k) => k.textContent),
    means: document.querySelectorAll('#log-timing .log-mean').length,
  }));

describe('the Log tab', () => {
  test('draws minutes per day, the top tempo per scheme and the timing, with no figures shown', async () => {
    page = await openLog('en');
    const drawn = await chart(page);
    // Eight weeks: the session 70 days ago is left out of the bars.
    expect(drawn.bars).toHaveLength(4);
    const heights = drawn.bars.map((b) => b.height);
    // 30 minutes today is the tallest; 20 minutes nine days ago is 2/3 of it.
    expect(heights.at(-1)).toBe(Math.max(...heights));
    expect(heights[0]! / heights.at(-1)!).toBeCloseTo(20 / 30, 6);
    expect(drawn.lines).toEqual([3, 1]);
    expect(drawn.legend).toEqual(['Evening', 'Waltz, "slow"']);
    expect(drawn.means).toBe(2);
    expect(await page.isHidden('#log-empty')).toBe(true);
    expect(await page.isHidden('#log-no-timing')).toBe(true);
    // No figure to read until asked.
    expect(await page.isVisible('#log-tables')).toBe(false);
    expect(await page.textContent('#panel-log svg')).toBe('');
    await page.click('#log-figures-label');
    const rows = await page.$$eval('#log-tables table', (tables) =>
      tables.map((t) => [...t.querySelectorAll('tr')].map((r) => r.textContent)),
    );
    expect(rows[0]![0]).toBe('DayMinutes');
    expect(rows[0]!.slice(1).map((r) => r!.slice(10))).toEqual(['20', '15', '15', '30']);
    expect(rows[1]!.slice(1).map((r) => r!.replace(/\d{4}-\d\d-\d\d/, ''))).toEqual([
      'Evening70',
      'Evening94',
      'Evening100',
      'Waltz, "slow"84',
    ]);
    expect(rows[2]!.slice(1).map((r) => r!.slice(16))).toEqual(['-8.512.3', '4.020.0']);
  });

  test('asks before clearing, says so, and keeps the log when told to', async () => {
    page = await openLog('en');
    await page.click('#log-clear');
    expect(await page.isVisible('#log-clear-ask')).toBe(true);
    expect(await page.textContent('#log-clear-ask-text')).toBe(
      'Clear the whole practice log? It cannot be brought back.',
    );
    const spoken = () => page!.$eval('#announcer', (el) => el.textContent!.replace(/\u00a0/g, ''));
    expect(await spoken()).toBe('Clear the whole practice log? It cannot be brought back.');
    await page.click('#log-clear-no');
    expect(await spoken()).toBe('Practice log kept');
    expect(
      JSON.parse((await page.evaluate(() => localStorage.getItem('metronome.log.v1')))!),
    ).toHaveLength(6);

    await page.click('#log-clear');
    await page.click('#log-clear-yes');
    expect(await spoken()).toBe('Practice log cleared');
    expect(await page.isHidden('#log-clear-ask')).toBe(true);
    expect(await page.evaluate(() => localStorage.getItem('metronome.log.v1'))).toBe('[]');
    const drawn = await chart(page);
    expect(drawn).toEqual({ bars: [], lines: [], legend: [], means: 0 });
    expect(await page.isVisible('#log-empty')).toBe(true);
    expect(await page.isVisible('#log-no-tempo')).toBe(true);
  });

  test('goes to a CSV file through the desktop’s dialog, and says how it went', async () => {
    page = await openLog('en');
    // No desktop host: no file dialog to offer.
    expect(await page.isHidden('#log-export')).toBe(true);
    await page.context().close();

    page = await openLog('en', true);
    expect(await page.textContent('#log-export')).toBe('Export as CSV…');
    await page.click('#log-export');
    const save = await fileRequest(page);
    expect(save).toMatchObject({ type: 'file-save', suggestedName: 'zendula-practice-log.csv' });
    const rows = save.content!.split('\r\n');
    expect(rows[0]).toBe('start,seconds,scheme,routine,hits,meanMs,spreadMs,silentMeanMs,topBpm');
    // Six sessions, oldest first, the file ended by a line break.
    expect(rows).toHaveLength(8);
    expect(rows.at(-1)).toBe('');
    const kept = JSON.parse(
      (await page.evaluate(() => localStorage.getItem('metronome.log.v1')))!,
    ) as { start: string }[];
    expect(rows.slice(1, -1).map((r) => r.slice(0, r.indexOf(',')))).toEqual(
      kept.map((s) => s.start),
    );
    expect(rows[4]).toBe(`${kept[3]!.start},900,Evening,,120,-8.5,12.25,,100`);
    // The name with a comma and quotes stays one cell.
    expect(rows[5]).toBe(`${kept[4]!.start},900,"Waltz, ""slow""",,0,,,,84`);
    await answer(page, { id: save.id, outcome: 'saved', path: '/home/ana/log.csv' });
    expect(await statusSaid(page)).toBe('Practice log exported: 6 sessions, to /home/ana/log.csv');

    await page.click('#log-export');
    const refused = await fileRequest(page);
    // While the dialog is open the last line is gone, and no second dialog is asked for.
    expect(await page.textContent('#log-status')).toBe('');
    expect(await page.getAttribute('#log-export', 'aria-disabled')).toBe('true');
    // Marked so, it can still be pressed: the press is ignored.
    await page.click('#log-export', { force: true });
    await answer(page, { id: refused.id, outcome: 'failed', reason: 'Permission denied' });
    expect(await statusSaid(page)).toBe('The file could not be written: Permission denied');
    expect(await fileRequests(page)).toEqual([]);

    // Cancelled: nothing to say.
    await page.click('#log-export');
    const cancelled = await fileRequest(page);
    await answer(page, { id: cancelled.id, outcome: 'cancelled' });
    await page.waitForSelector('#log-export:not([aria-disabled])');
    expect(await page.textContent('#log-status')).toBe('');

    // An empty log asks for no file.
    await page.click('#log-clear');
    await page.click('#log-clear-yes');
    await page.click('#log-export');
    expect(await statusSaid(page)).toBe('Nothing is in the practice log to export.');
    expect(await fileRequests(page)).toEqual([]);
  });

  test('speaks Spanish', async () => {
    page = await openLog('es', true);
    expect(await page.textContent('#log-export')).toBe('Exportar como CSV…');
    expect(await page.textContent('#tab-log')).toBe('Registro');
    expect(await page.textContent('#log-minutes-title')).toContain('Minutos de práctica por día');
    expect(await page.textContent('#log-figures-label')).toBe('Mostrar las cifras');
    await page.click('#log-clear');
    expect(await page.textContent('#log-clear-yes')).toBe('Borrar');
    expect(await page.textContent('#log-clear-ask-text')).toBe(
      '¿Borrar todo el registro de práctica? No se podrá recuperar.',
    );
  });
});
