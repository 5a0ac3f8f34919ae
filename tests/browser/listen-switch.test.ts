// "Listen to my playing" on the real page, with Chromium's fake microphone:
// off at first, nothing asked; switched on, the page asks for audio alone,
// marks the stage while the microphone is open, closes it on pause and
// when switched off, and hears the fake device's beeps as strikes.
import { afterAll, afterEach, beforeAll, expect, test } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../support/browser';
import { startDevServer, type DevServer } from '../support/devserver';
import { KEYS } from '../../web/storage/stored';
import { openStagePage } from './stage-support';

const site = {} as { browser: Browser; dev: DevServer };
beforeAll(async () => {
  [site.browser, site.dev] = await Promise.all([
    launchChromium(['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream']),
    startDevServer(),
  ]);
});
afterAll(async () => {
  await site.browser?.close();
  await site.dev?.close();
});
let page: Page | undefined;
afterEach(async () => {
  await page?.context().close();
  page = undefined;
});

// Every request for media the page makes, and the tracks it was given.
function recordMediaRequests(): void {
  const w = window as any;
  w.mediaAsks = [];
  w.mediaTracks = [];
  const media = navigator.mediaDevices;
  const ask = media.getUserMedia.bind(media);
  media.getUserMedia = async (constraints) => {
    w.mediaAsks.push(constraints);
    const stream = await ask(constraints);
    w.mediaTracks.push(...stream.getTracks());
    return stream;
  };
}

// One ball swinging at 120 BPM, so that the sound runs.
const SWINGING = {
  [KEYS.scene]: '[{"x":0.5,"length":0.4,"material":0,"bpm":120,"seq":1,"playing":true}]',
};

async function open(storage: Record<string, string> = {}): Promise<Page> {
  return openStagePage(site, { ...SWINGING, ...storage }, undefined, [recordMediaRequests, null]);
}

const shown = (p: Page, id: string) => p.isVisible(`#${id}`);
const listenState = (p: Page) => p.evaluate(() => (window as any).app.listener.state.kind);
const liveTracks = (p: Page) =>
  p.evaluate(
    () =>
      (window as any).mediaTracks.filter((t: MediaStreamTrack) => t.readyState === 'live').length,
  );
const storedListen = async (p: Page) =>
  JSON.parse((await p.evaluate((key) => localStorage.getItem(key), KEYS.listen)) ?? 'null');

async function waitForState(p: Page, kind: string): Promise<void> {
  await p.waitForFunction((k) => (window as any).app.listener.state.kind === k, kind);
}

async function setSwitch(p: Page, on: boolean): Promise<void> {
  if (!(await p.isVisible('#listen-on'))) {
    await p.click('#menu-toggle');
    await p.click('#tab-practice');
  }
  await p.setChecked('#listen-on', on);
}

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
  expect(await page.textContent('#listen-status')).toMatch(/^Listening\./);
  expect(await storedListen(page)).toEqual({ on: true, roundTripMs: null });

  await page.evaluate(() => (window as any).app.playback.pause());
  expect(await listenState(page)).toBe('off');
  expect(await liveTracks(page)).toBe(0);
  expect(await shown(page, 'listen-mark')).toBe(false);
  // The setting stays on through the pause, and the end of it opens the microphone again.
  expect(await storedListen(page)).toEqual({ on: true, roundTripMs: null });
  await page.evaluate(() => (window as any).app.playback.resume());
  await waitForState(page, 'open');
  expect(await liveTracks(page)).toBe(1);
  expect(await shown(page, 'listen-mark')).toBe(true);

  await setSwitch(page, false);
  expect(await listenState(page)).toBe('off');
  expect(await liveTracks(page)).toBe(0);
  expect(await shown(page, 'listen-mark')).toBe(false);
  expect(await shown(page, 'listen-status')).toBe(false);
  expect(await storedListen(page)).toEqual({ on: false, roundTripMs: null });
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
