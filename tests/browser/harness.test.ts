// The browser harness itself: a TypeScript module is importable into a blank page.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium } from '../support/browser';
import { startDevServer, type DevServer } from '../support/devserver';
import { importModules } from '../support/inpage';

let browser: Browser;
let dev: DevServer;
beforeAll(async () => {
  [browser, dev] = await Promise.all([launchChromium(), startDevServer()]);
});
afterAll(async () => {
  await browser?.close();
  await dev?.close();
});

test('a front-end module loads into a blank page', async () => {
  const page = await browser.newPage();
  await page.goto(dev.url + 'tests/support/blank.html');
  await importModules(page, { probe: '/tests/support/probe.ts' });
  const url = await page.evaluate(() => (window as any).mods.probe.probe());
  expect(url).toMatch(/metronome_core_bg\.wasm/);
});
