// Test-side helpers of the audio engine's browser tests: a page with the
// engine loaded, and the measurements made on rendered sound.
import { afterAll, beforeAll } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium } from '../support/browser';
import { startDevServer, type DevServer } from '../support/devserver';
import { importModules } from '../support/inpage';

export * from './audio-analysis';

export interface AudioSite {
  browser: Browser;
  dev: DevServer;
  // A blank page with window.mods.engine (the engine) and window.mods.audio
  // (the page-side helpers).
  page(): Promise<Page>;
  close(): Promise<void>;
}

export async function openAudioSite(): Promise<AudioSite> {
  const [browser, dev] = await Promise.all([launchChromium(), startDevServer()]);
  return {
    browser,
    dev,
    async page() {
      const page = await browser.newPage();
      await page.goto(dev.url + 'tests/support/blank.html');
      await importModules(page, {
        engine: '/web/audio/engine.ts',
        audio: '/tests/browser/audio-page.ts',
        rest: '/web/audio/rest-sleep.ts',
      });
      return page;
    },
    async close() {
      await browser.close();
      await dev.close();
    },
  };
}

export function unpack(text: string): Float32Array {
  const bytes = Buffer.from(text, 'base64');
  return new Float32Array(bytes.buffer, bytes.byteOffset, bytes.byteLength / 4);
}

// Channels, sample format tag (1 integer PCM, 3 float) and length in
// seconds of a WAVE file, read from its header.
export function wavFacts(bytes: Buffer): { channels: number; format: number; seconds: number } {
  let format = 0;
  let channels = 0;
  let rate = 0;
  let blockAlign = 0;
  for (let i = 12; i + 8 <= bytes.length;) {
    const id = bytes.toString('latin1', i, i + 4);
    const size = bytes.readUInt32LE(i + 4);
    if (id === 'fmt ') {
      format = bytes.readUInt16LE(i + 8);
      channels = bytes.readUInt16LE(i + 10);
      rate = bytes.readUInt32LE(i + 12);
      blockAlign = bytes.readUInt16LE(i + 20);
    }
    if (id === 'data') return { channels, format, seconds: size / blockAlign / rate };
    i += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

/**
 * The site for the tests of a file (or a describe block): opened before
 * them, closed after them. With `withPage`, one page of it too, which the
 * tests share.
 */
export function useAudioSite(withPage = false): { readonly site: AudioSite; readonly page: Page } {
  let site: AudioSite | undefined;
  let page: Page | undefined;
  beforeAll(async () => {
    site = await openAudioSite();
    if (withPage) page = await site.page();
  });
  afterAll(async () => {
    await site?.close();
  });
  return {
    get site() {
      return site!;
    },
    get page() {
      return page!;
    },
  };
}
