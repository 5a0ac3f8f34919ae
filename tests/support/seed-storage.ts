// Seeds the page's localStorage before its first load only, so that a
// reload shows what the page itself stored. Values that are not strings
// are stored as JSON, as the page stores its records.
import type { BrowserContext, Page } from 'playwright-core';

export async function seedStorage(
  target: BrowserContext | Page,
  items: Record<string, unknown>,
): Promise<void> {
  const pairs = Object.entries(items).map(([k, v]) => [
    k,
    typeof v === 'string' ? v : JSON.stringify(v),
  ]);
  if (!pairs.length) return;
  await target.addInitScript((entries: string[][]) => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    for (const [k, v] of entries) localStorage.setItem(k!, v!);
  }, pairs);
}
