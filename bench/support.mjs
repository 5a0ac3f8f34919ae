// What the page benchmarks share with the browser tests: the repository's
// TypeScript served through Vite and Debian's Chromium with the flags this
// closed network needs, both from tests/support.
import { moduleLoader } from '../tests/support/sources.mjs';

/** Chromium and the dev server; `url` is the served repository's root, ending in '/'. */
export async function openDevSite() {
  const loader = await moduleLoader();
  const { startDevServer } = await loader.ssrLoadModule('/tests/support/devserver.ts');
  const { launchChromium } = await loader.ssrLoadModule('/tests/support/browser.ts');
  const [browser, dev] = await Promise.all([launchChromium(), startDevServer()]);
  return {
    browser,
    url: dev.url,
    async close() {
      await browser.close();
      await dev.close();
      await loader.close();
    },
  };
}
