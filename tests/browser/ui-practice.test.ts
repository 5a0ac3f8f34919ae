// The Practice tab and the practice key on the built page: the values
// typed are clamped and stored, the timer shows its time left, the live
// region tells each step and the target (and nothing else while the balls
// swing), and P switches practice off and back on.
import { afterEach, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { closeUi, KEY, openUi, restingBalls, stored } from './ui-page';
import { initialBallRadius, makeLayout } from '../../web/stage/layout';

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

  // P says and shows what it switched, in the notice box without its Undo.
  const notice = () =>
    page!.evaluate(() => ({
      text: document.getElementById('undo-text')!.textContent,
      shown: !document.getElementById('undo-notice')!.hidden,
      undo: !document.getElementById('undo-btn')!.hidden,
    }));
  await page.keyboard.press('p');
  expect(await page.evaluate(() => (window as any).spoken.at(-1))).toBe(
    'Practice off: tempo trainer',
  );
  expect(await notice()).toEqual({ text: 'Practice off: tempo trainer', shown: true, undo: false });
  expect((await json(page, TRAINER)).on).toBe(false);
  // Off, no further step: the ball holds its tempo.
  await page.keyboard.press('P');
  expect(await page.evaluate(() => (window as any).spoken.at(-1))).toBe(
    'Practice on: tempo trainer',
  );
  expect(await notice()).toEqual({ text: 'Practice on: tempo trainer', shown: true, undo: false });
  // The notice sits above the practice status, which shows again.
  const [box, status] = await Promise.all(
    ['#undo-notice', '#practice-status'].map((sel) =>
      page!.$eval(sel, (el) => el.getBoundingClientRect().toJSON() as DOMRect),
    ),
  );
  expect(status!.height).toBeGreaterThan(0);
  expect(box!.bottom).toBeLessThanOrEqual(status!.top);
  // It goes by itself after a short read.
  await page.waitForFunction(() => document.getElementById('undo-notice')!.hidden, null, {
    timeout: 4000,
  });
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
  expect(await page.textContent('#pause-btn')).toBe('Resume');
  // The next run of the timer starts afresh.
  expect(await page.textContent('#practice-time')).toBe('Time left 0:03');
});

// WCAG's contrast ratio of two sRGB colours given as "rgb(r, g, b)".
function contrast(a: string, b: string): number {
  const lum = (c: string) => {
    const [r, g, bl] = c
      .match(/[\d.]+/g)!
      .slice(0, 3)
      .map((v) => {
        const x = Number(v) / 255;
        return x <= 0.04045 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
      });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi! + 0.05) / (lo! + 0.05);
}

test.each([
  ['en', 1280, 800, ['Step 1 of 3 · target 250 BPM', 'Time left 5:00'], /^(Playing|Silent) bar$/],
  [
    'es',
    800,
    640,
    ['Paso 1 de 3 · objetivo 250 BPM', 'Quedan 5:00'],
    /^Compás (que suena|en silencio)$/,
  ],
] as const)(
  'in %s at %i × %i the practice status shows the step, a silent bar and the time, legible and under every ball',
  async (lang, width, height, [firstStep, time], barWords) => {
    // 240 BPM, 4 beats a bar: a bar a second; a step every bar, one bar
    // silent in two.
    page = await openUi(
      site,
      {
        [KEY.language]: lang,
        [KEY.scene]: restingBalls(1, 0.75, { playing: true, bpm: 240 }),
        [TRAINER]: { on: true, from: 240, to: 250, step: 5, bars: 1, mode: 'step' },
        [SILENCE]: { on: true, play: 1, rest: 1 },
        [TIMER]: '5',
      },
      { width, height },
    );
    const parts = () =>
      page!.$$eval('#practice-status span:not([hidden])', (els) => els.map((e) => e.textContent));
    expect(await page.isVisible('#practice-status')).toBe(true);
    const [step, bar, left] = await parts();
    expect([step, left]).toEqual([firstStep, time]);
    expect(bar).toMatch(barWords);

    // Each frame for five seconds: the bar's word and the step shown.
    const seen = await page.evaluate(
      () =>
        new Promise<[number, string, string][]>((done) => {
          const out: [number, string, string][] = [];
          const start = performance.now();
          const look = (now: number) => {
            out.push([
              now,
              document.getElementById('practice-silent')!.className,
              document.getElementById('practice-step')!.textContent!,
            ]);
            if (now - start < 5000) requestAnimationFrame(look);
            else done(out);
          };
          requestAnimationFrame(look);
        }),
    );
    // The silent bars come and go bar by bar: every whole run between two
    // changes lasts one bar (0.96 to 1 s here), give or take two frames,
    // which is as closely as the eye follows a word changing.
    const changes = seen.filter((s, i) => i > 0 && s[1] !== seen[i - 1]![1]).map((s) => s[0]);
    expect(changes.length).toBeGreaterThanOrEqual(4);
    for (let i = 1; i < changes.length; i++) {
      expect(changes[i]! - changes[i - 1]!).toBeGreaterThan(960 - 40);
      expect(changes[i]! - changes[i - 1]!).toBeLessThan(1000 + 40);
    }
    expect(seen.some((s) => s[1] === 'silent')).toBe(true);
    // The step counts up to its target and stays.
    const steps = [...new Set(seen.map((s) => s[2].match(/\d+/)![0]))];
    expect(steps.at(-1)).toBe('3');

    // Under the lowest reach of a ball (hanging straight down on the
    // longest thread), so no thread or ball crosses it.
    const layout = makeLayout(width, height, initialBallRadius(width, height));
    const lowest = layout.pivotY + layout.maxLength + layout.ballRadius;
    const look = await page.$eval('#practice-status', (el) => {
      const s = getComputedStyle(el);
      const silent = document.getElementById('practice-silent')!;
      silent.classList.add('silent');
      const lit = getComputedStyle(silent).color;
      silent.classList.remove('silent');
      return {
        top: el.getBoundingClientRect().top,
        color: s.color,
        lit,
        background: s.backgroundColor,
      };
    });
    expect(look.top).toBeGreaterThan(lowest);
    // Its backing is opaque, so what is behind it does not change its contrast.
    expect(look.background).toMatch(/^rgb\(/);
    expect(contrast(look.color, look.background)).toBeGreaterThanOrEqual(4.5);
    expect(contrast(look.lit, look.background)).toBeGreaterThanOrEqual(4.5);
  },
);
