// Debian's Chromium driven by playwright-core, with the flags this closed
// network needs, and a fresh profile per launch.
import { chromium, type Browser, type BrowserContext } from 'playwright-core';
import { fileURLToPath } from 'node:url';
import { serveDir, type StaticServer } from './server';

export const BUILT_WEB = fileURLToPath(new URL('../../build/web/', import.meta.url));

export async function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--autoplay-policy=no-user-gesture-required',
      ...extraArgs,
    ],
  });
}

export interface PageSite {
  browser: Browser;
  server: StaticServer;
  newContext(options?: Parameters<Browser['newContext']>[0]): Promise<BrowserContext>;
  close(): Promise<void>;
}

// Serves the built front-end and opens a browser for it.
export async function openSite(root = BUILT_WEB): Promise<PageSite> {
  const [browser, server] = await Promise.all([launchChromium(), serveDir(root)]);
  return {
    browser,
    server,
    newContext: (options) => browser.newContext({ baseURL: server.url, ...options }),
    close: async () => {
      await browser.close();
      await server.close();
    },
  };
}
