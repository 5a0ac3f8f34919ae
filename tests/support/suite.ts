// What a file of browser tests opens once before its tests and closes after
// them: Chromium with the dev server (the repository's TypeScript, served
// as the page loads it), or Chromium with the built page.
import { afterAll, beforeAll } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, openSite, type PageSite } from './browser';
import { startDevServer, type DevServer } from './devserver';

export interface DevSite {
  readonly browser: Browser;
  readonly dev: DevServer;
}

/** Chromium and the dev server, for the tests of the calling file. */
export function useDevSite(): DevSite {
  const site = {} as { browser: Browser; dev: DevServer };
  beforeAll(async () => {
    [site.browser, site.dev] = await Promise.all([launchChromium(), startDevServer()]);
  });
  afterAll(async () => {
    await site.browser?.close();
    await site.dev?.close();
  });
  return site;
}

/** Chromium and the built page, for the tests of the calling file. */
export function useBuiltSite(): PageSite {
  let site: PageSite | undefined;
  beforeAll(async () => {
    site = await openSite();
  });
  afterAll(async () => {
    await site?.close();
  });
  const open = (): PageSite => {
    if (!site) throw new Error('the site opens before the tests');
    return site;
  };
  return {
    get browser() {
      return open().browser;
    },
    get server() {
      return open().server;
    },
    newContext: (options) => open().newContext(options),
    // Closed after the file's tests.
    close: async () => {},
  };
}
