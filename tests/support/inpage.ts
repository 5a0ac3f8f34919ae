// Loads front-end modules into a page served by the dev server and exposes
// them as window.mods.<name>. The import runs from a string because Vitest
// rewrites dynamic imports inside the test file's own functions.
import type { Page } from 'playwright-core';

export async function importModules(page: Page, modules: Record<string, string>): Promise<void> {
  const entries = JSON.stringify(Object.entries(modules));
  await page.evaluate(`(async () => {
    window.mods = window.mods || {};
    for (const [name, path] of ${entries}) window.mods[name] = await import(path);
  })()`);
}
