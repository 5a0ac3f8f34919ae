// The browser harness itself: a TypeScript module is importable into a blank page.
import { expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import { importModules } from '../support/inpage';

const site = useDevSite();

test('a front-end module loads into a blank page', async () => {
  const page = await site.browser.newPage();
  await page.goto(site.dev.url + 'tests/support/blank.html');
  await importModules(page, { probe: '/tests/support/probe.ts' });
  const url = await page.evaluate(() => (window as any).mods.probe.probe());
  expect(url).toMatch(/metronome_core_bg\.wasm/);
});
