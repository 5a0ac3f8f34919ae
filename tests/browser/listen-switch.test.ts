// "Listen to my playing" on the real page, with Chromium's fake microphone:
// off at first, nothing asked; switched on, the page asks for audio alone,
// marks the stage while the microphone is open, closes it on pause and
// when switched off, and hears the fake device's beeps as strikes.
import { expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { KEYS } from '../../web/storage/stored';
import {
  FAKE_MICROPHONE,
  listenState,
  liveTracks,
  setSwitch,
  shown,
  storedListen,
  useListenSite,
  waitForState,
} from './listen-support';

const site = useListenSite(FAKE_MICROPHONE);
const open = (storage: Record<string, string> = {}): Promise<Page> => site.open(storage);
let page: Page;

test('off at first nothing is asked; switched on, audio alone is asked for, the stage is marked while the microphone is open, a pause and switching off close it', async () => {
  page = await open();
  expect(await page.evaluate(() => (window as any).mediaAsks)).toEqual([]);
  expect(await shown(page, 'listen-mark')).toBe(false);

  await setSwitch(page, true);
  await waitForState(page, 'open');
  expect(await page.evaluate(() => (window as any).mediaAsks)).toEqual([{ audio: true }]);
  expect(await liveTracks(page)).toBe(1);
  expect(await shown(page, 'listen-mark')).toBe(true);
  expect(await page.textContent('#listen-mark')).toBe('Microphone on');
  // The first opening measures the round trip. The fake device's beeps
  // are no click's return, as with headphones: the sound server's figures
  // stand in (none outside the host), it says so, and nothing is stored.
  await page.waitForFunction(
    () =>
      /^Listening\. No click came back/.test(
        document.getElementById('listen-status')!.textContent!,
      ),
    null,
    { timeout: 15_000 },
  );
  expect(await page.textContent('#listen-status')).toBe(
    'Listening. No click came back (headphones?), so the sound server’s 0 ms are used.',
  );
  expect(await page.isEnabled('#listen-calibrate')).toBe(true);
  expect(await storedListen(page)).toEqual({ on: true, roundTripMs: null, engineMs: null });

  await page.evaluate(() => (window as any).app.playback.pause());
  expect((await listenState(page)).kind).toBe('off');
  expect(await liveTracks(page)).toBe(0);
  expect(await shown(page, 'listen-mark')).toBe(false);
  // The setting stays on through the pause, and the end of it opens the microphone again.
  expect(await storedListen(page)).toEqual({ on: true, roundTripMs: null, engineMs: null });
  await page.evaluate(() => (window as any).app.playback.resume());
  await waitForState(page, 'open');
  expect(await liveTracks(page)).toBe(1);
  expect(await shown(page, 'listen-mark')).toBe(true);
  // Measured once a run: the end of a pause plays no clicks again.
  expect(await page.textContent('#listen-status')).toMatch(/^Listening\. Only timings/);

  await setSwitch(page, false);
  expect((await listenState(page)).kind).toBe('off');
  expect(await liveTracks(page)).toBe(0);
  expect(await shown(page, 'listen-mark')).toBe(false);
  expect(await shown(page, 'listen-status')).toBe(false);
  expect(await storedListen(page)).toEqual({ on: false, roundTripMs: null, engineMs: null });
});

test('stored on, listening starts with the page and hears the fake microphone’s beeps as strikes, in Spanish too', async () => {
  page = await open({ [KEYS.listen]: '{"on":true,"roundTripMs":30}', [KEYS.language]: 'es' });
  await waitForState(page, 'open');
  expect(await page.textContent('#listen-mark')).toBe('Micrófono abierto');
  expect(await page.textContent('#listen-on-label')).toBe('Escuchar cómo toco');
  // Whatever they match, strikes are told; the fake device beeps every so often.
  const told = await page.evaluate(
    () =>
      new Promise<number[]>((resolve) => {
        const { listener, engine } = (window as any).app;
        const times: number[] = [];
        const note = (time: number): void => {
          times.push(time - engine.ctx.currentTime);
          if (times.length === 2) resolve(times);
        };
        listener.events.on('hit', ({ time }: { time: number }) => note(time));
        listener.events.on('unmatched', ({ time }: { time: number }) => note(time));
      }),
  );
  // Stamped on the audio clock, a little before they are told (a block or
  // two and the look at the strike's front), never ahead of it.
  for (const ago of told) expect(ago).toBeLessThan(0);
  for (const ago of told) expect(ago).toBeGreaterThan(-0.5);
});

test('strikes count against the balls chosen: every ball, or ball 1 by its number, or a number no ball has (none), kept for the next start, in Spanish too', async () => {
  page = await open({ [KEYS.listen]: '{"on":true,"roundTripMs":30}', [KEYS.language]: 'es' });
  await waitForState(page, 'open');
  expect(await page.textContent('#listen-match-label')).toBe('Comparar mis golpes con');
  expect(
    await page.$$eval('#listen-match option', (options) => options.map((o) => o.textContent)),
  ).toEqual([
    'Todas las bolas',
    'La bola guía',
    ...Array.from({ length: 12 }, (_, n) => `Bola ${n + 1}`),
  ]);
  // Beats of the first ball every 0.1 s on the audio clock, so that every
  // beep the fake device gives is within reach of one; the next two
  // strikes told, as hits (with the ball) or unmatched.
  const nextTwo = () =>
    page.evaluate(
      () =>
        new Promise<(number | null)[]>((resolve) => {
          const { listener, engine, scene } = (window as any).app;
          const ball = scene.balls[0].seq;
          let beat = Math.ceil(engine.ctx.currentTime * 10) / 10 - 1;
          const beats = setInterval(() => {
            while (beat < engine.ctx.currentTime + 0.5) {
              listener.count({ time: beat, ball, sounding: false });
              beat += 0.1;
            }
          }, 20);
          const told: (number | null)[] = [];
          const note = (ball: number | null): void => {
            told.push(ball);
            if (told.length < 2) return;
            clearInterval(beats);
            resolve(told);
          };
          listener.events.on('hit', ({ ball }: { ball: number }) => note(ball));
          listener.events.on('unmatched', () => note(null));
        }),
    );
  // Chosen as the sheet's select would (the sheet is closed here).
  const choose = (value: string) =>
    page.evaluate((value) => {
      const select = document.getElementById('listen-match') as HTMLSelectElement;
      select.value = value;
      select.dispatchEvent(new Event('change'));
    }, value);
  const first = await page.evaluate(() => (window as any).app.scene.balls[0].seq);
  expect(await nextTwo()).toEqual([first, first]);
  await choose('5');
  expect(await nextTwo()).toEqual([null, null]);
  await choose('1');
  expect(await nextTwo()).toEqual([first, first]);
  expect(await page.evaluate((key) => localStorage.getItem(key), KEYS.listenMatch)).toBe('1');
  page = await open({ [KEYS.listen]: '{"on":true,"roundTripMs":30}', [KEYS.listenMatch]: 'lead' });
  expect(await page.inputValue('#listen-match')).toBe('lead');
});
