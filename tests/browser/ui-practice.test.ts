// The Practice tab and the practice key on the built page: the values
// typed are clamped and stored, the timer shows its time left, the live
// region tells each step and the target (and nothing else while the balls
// swing), and P switches practice off and back on.
import { afterEach, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { closeUi, KEY, openUi, restingBalls, stored } from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

const { trainer: TRAINER, silence: SILENCE, timer: TIMER } = KEY;

const value = (p: Page, id: string) => p.$eval(`#${id}`, (el) => (el as HTMLInputElement).value);
const json = async (p: Page, key: string) => JSON.parse((await stored(p, key)) ?? 'null');

async function type(p: Page, id: string, text: string): Promise<void> {
  await p.fill(`#${id}`, text);
  await p.press(`#${id}`, 'Enter');
}

test('the Practice tab shows the defaults, clamps what is typed, stores each change and speaks Spanish', async () => {
  page = await openUi(site);
  await page.click('#menu-toggle');
  await page.click('#tab-practice');
  expect(await page.isVisible('#panel-practice')).toBe(true);
  const ids = [
    'trainer-from',
    'trainer-to',
    'trainer-step',
    'trainer-bars',
    'trainer-mode',
    'silence-play',
    'silence-rest',
    'timer-minutes',
  ];
  const values = async () => Promise.all(ids.map((id) => value(page!, id)));
  expect(await values()).toEqual(['80', '120', '4', '4', 'step', '3', '1', '0']);

  await type(page, 'trainer-from', '400');
  await type(page, 'trainer-step', '0.1');
  await type(page, 'trainer-bars', '2.6');
  await page.selectOption('#trainer-mode', 'smooth');
  await page.check('#trainer-on');
  await type(page, 'silence-rest', '99');
  await page.check('#silence-on');
  await type(page, 'timer-minutes', '2.5');
  expect(await values()).toEqual(['300', '120', '0.5', '3', 'smooth', '3', '16', '2.5']);
  expect(await json(page, TRAINER)).toEqual({
    on: true,
    from: 300,
    to: 120,
    step: 0.5,
    bars: 3,
    mode: 'smooth',
  });
  expect(await json(page, SILENCE)).toEqual({ on: true, play: 3, rest: 16 });
  expect(await stored(page, TIMER)).toBe('2.5');
  // The timer's time left, at the top of the stage.
  expect(await page.textContent('#practice-time')).toBe('Time left 2:30');

  await page.click('#tab-settings');
  await page.selectOption('#lang-select', 'es');
  await page.click('#tab-practice');
  expect(await page.textContent('#tab-practice')).toBe('Práctica');
  expect(await page.textContent('#trainer-on-label')).toBe('Entrenador de tempo');
  expect(await page.textContent('#practice-time')).toBe('Quedan 2:30');
});

test('a stepping trainer is told at each step and at its target; P switches practice off and on', async () => {
  page = await openUi(site, {
    [KEY.scene]: restingBalls(1, 0.6, { playing: true }),
    [TRAINER]: { on: true, from: 100, to: 110, step: 5, bars: 1, mode: 'step' },
    [SILENCE]: { on: false, play: 2, rest: 1 },
  });
  await page.evaluate(() => {
    const w = window as any;
    w.spoken = [];
    new MutationObserver(() =>
      w.spoken.push(document.getElementById('announcer')!.textContent!.replace(/\u00a0/g, '')),
    ).observe(document.getElementById('announcer')!, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
  // Bar 1 at 100 BPM (2.4 s), bar 2 at 105, then 110 for good.
  await page.waitForFunction(() => (window as any).spoken.length >= 2, null, { timeout: 8000 });
  await page.waitForTimeout(1500);
  expect(await page.evaluate(() => (window as any).spoken)).toEqual([
    'Trainer: 105 BPM',
    'Target reached: 110 BPM',
  ]);
  expect(await page.textContent('#ball-info')).toMatch(/110 BPM/);

  await page.keyboard.press('p');
  expect(await page.evaluate(() => (window as any).spoken.at(-1))).toBe('Practice off');
  expect((await json(page, TRAINER)).on).toBe(false);
  // Off, no further step: the ball holds its tempo.
  await page.keyboard.press('P');
  expect(await page.evaluate(() => (window as any).spoken.at(-1))).toBe('Practice on');
  expect(await json(page, TRAINER)).toMatchObject({ on: true, from: 100, to: 110 });
  expect((await json(page, SILENCE)).on).toBe(false);
  // On again, the trainer starts anew from its start tempo at the next beat.
  await page.waitForFunction(() => (window as any).spoken.at(-1) === 'Trainer: 105 BPM', null, {
    timeout: 8000,
  });
});

test('the practice timer shows what is left, then pauses the stage (stored) and starts afresh', async () => {
  page = await openUi(site, {
    [KEY.scene]: restingBalls(1, 0.6, { playing: true }),
    [TIMER]: '0.05', // three seconds
  });
  expect(await page.textContent('#practice-time')).toMatch(/^Time left 0:0[23]$/);
  expect(await stored(page, KEY.paused)).toBeNull();
  await page.waitForFunction(
    () =>
      (document.getElementById('announcer')!.textContent ?? '').startsWith('Practice time is up'),
    null,
    { timeout: 6000 },
  );
  expect(await stored(page, KEY.paused)).toBe('1');
  expect(await page.getAttribute('#pause-btn', 'aria-pressed')).toBe('true');
  // The next run of the timer starts afresh.
  expect(await page.textContent('#practice-time')).toBe('Time left 0:03');
});
