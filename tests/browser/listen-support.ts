// The listening switch's tests on the real page: a Chromium with the given
// media flags and the dev server, and the page with every media request
// it makes recorded.
import { afterAll, afterEach, beforeAll } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../support/browser';
import { startDevServer, type DevServer } from '../support/devserver';
import { KEYS } from '../../web/storage/stored';
import { openStagePage } from './stage-support';

/** Chromium's own fake microphone, granted without asking. */
export const FAKE_MICROPHONE = [
  '--use-fake-ui-for-media-stream',
  '--use-fake-device-for-media-stream',
];

export interface ListenSite {
  open(storage?: Record<string, string>): Promise<Page>;
}

export function useListenSite(flags: string[]): ListenSite {
  const site = {} as { browser: Browser; dev: DevServer };
  let page: Page | undefined;
  beforeAll(async () => {
    [site.browser, site.dev] = await Promise.all([launchChromium(flags), startDevServer()]);
  });
  afterEach(async () => {
    await page?.context().close();
    page = undefined;
  });
  afterAll(async () => {
    await site.browser?.close();
    await site.dev?.close();
  });
  return {
    async open(storage = {}) {
      page = await openStagePage(site, { ...SWINGING, ...storage }, undefined, [
        recordMediaRequests,
        null,
      ]);
      return page;
    },
  };
}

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

export const shown = (p: Page, id: string) => p.isVisible(`#${id}`);
export const listenState = (p: Page) =>
  p.evaluate(() => (window as any).app.listener.state as { kind: string; why?: string });
export const liveTracks = (p: Page) =>
  p.evaluate(
    () =>
      (window as any).mediaTracks.filter((t: MediaStreamTrack) => t.readyState === 'live').length,
  );
export const storedListen = async (p: Page) =>
  JSON.parse((await p.evaluate((key) => localStorage.getItem(key), KEYS.listen)) ?? 'null');

export async function waitForState(p: Page, kind: string): Promise<void> {
  await p.waitForFunction((k) => (window as any).app.listener.state.kind === k, kind);
}

export async function setSwitch(p: Page, on: boolean): Promise<void> {
  if (!(await p.isVisible('#listen-on'))) {
    await p.click('#menu-toggle');
    await p.click('#tab-practice');
  }
  await p.setChecked('#listen-on', on);
}
