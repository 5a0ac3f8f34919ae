// The Schemes tab's names on the built page: the question before a scheme
// of the same name is replaced, renaming in place, and the name's limit,
// each from the keyboard and spoken by the live region.
import { afterEach, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { useBuiltSite } from '../support/suite';
import { closeUi, isHidden, KEY, openUi, restingBalls, storedJson, textOf, texts } from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

const said = (p: Page) =>
  p.$eval('#announcer', (el) => (el.textContent ?? '').replace(/\u00a0/g, ''));
const focused = (p: Page) =>
  p.evaluate(() => document.activeElement?.id || document.activeElement?.className);
const storedNames = async (p: Page) =>
  ((await storedJson<{ name: string }[]>(p, KEY.schemes)) ?? []).map((s) => s.name);

async function openSchemes(p: Page): Promise<void> {
  await p.click('#menu-toggle');
  await p.click('#tab-schemes');
}

async function saveByKeyboard(p: Page, name: string): Promise<void> {
  await p.focus('#config-name');
  await p.keyboard.type(name);
  await p.keyboard.press('Enter');
}

describe('saving under a name already saved', () => {
  test.each([
    [
      'en',
      'Replace',
      '“Groove” is already saved. Replace it?',
      ['Groove', 'Other'],
      'Scheme “Groove” saved',
    ],
    [
      'es',
      'Keep both',
      '«Groove» ya está guardado. ¿Reemplazarlo?',
      ['Groove (2)', 'Other', 'Groove'],
      'Esquema «Groove (2)» guardado',
    ],
  ])('asks first (%s); %s from the keyboard', async (lang, answer, question, names, done) => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2), [KEY.language]: lang });
    await openSchemes(page);
    await saveByKeyboard(page, 'Groove');
    await saveByKeyboard(page, 'Other');
    const before = await storedJson(page, KEY.schemes);
    await saveByKeyboard(page, 'Groove');
    // Nothing replaced yet; the question has the focus and is spoken.
    expect(await storedJson(page, KEY.schemes)).toEqual(before);
    expect(await textOf(page, '#config-ask-text')).toBe(question);
    expect(await said(page)).toBe(question);
    expect(await focused(page)).toBe('config-replace');
    if (answer === 'Keep both') await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    expect(await storedNames(page)).toEqual(names);
    expect(await texts(page, '#config-grid .card-title')).toEqual(names);
    expect(await said(page)).toBe(done);
    expect(await isHidden(page, '#config-ask')).toBe(true);
    expect(await focused(page)).toBe('config-name');
  });
});

describe('renaming a scheme in place', () => {
  test('Enter keeps the new name, a taken name is refused, Escape keeps the old one', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2) });
    await openSchemes(page);
    await saveByKeyboard(page, 'Groove');
    await saveByKeyboard(page, 'Other');
    const rename = (name: string) => `#config-grid .card[aria-label="${name}"] .rename`;

    await page.focus(rename('Groove'));
    await page.keyboard.press('Enter');
    expect(await focused(page)).toBe('card-title-field');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Morning');
    await page.keyboard.press('Enter');
    expect(await storedNames(page)).toEqual(['Other', 'Morning']);
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Other', 'Morning']);
    expect(await said(page)).toBe('Scheme renamed “Morning”');
    expect(await page.evaluate(() => document.activeElement?.closest('.card')?.ariaLabel)).toBe(
      'Morning',
    );

    // The name of another scheme: refused, the field kept for typing on.
    await page.keyboard.press('Enter');
    await page.keyboard.press('Control+a');
    await page.keyboard.type('Other');
    await page.keyboard.press('Enter');
    expect(await said(page)).toBe('“Other” is the name of another scheme');
    expect(await focused(page)).toBe('card-title-field');
    // Escape drops the edit, and leaves the sheet open.
    await page.keyboard.press('Escape');
    expect(await storedNames(page)).toEqual(['Other', 'Morning']);
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Other', 'Morning']);
    expect(await isHidden(page, '#menu')).toBe(false);
  });
});

describe("a scheme name's limit", () => {
  test.each([
    ['the save field', '#config-name'],
    ['a rename', '#config-grid .card-title-field'],
  ])(
    'in %s: typing past 40 is refused and the limit shown; a long paste is refused whole',
    async (_, field) => {
      page = await openUi(site, { [KEY.scene]: restingBalls(2), [KEY.language]: 'en' });
      await openSchemes(page);
      if (field !== '#config-name') {
        await saveByKeyboard(page, 'A');
        await page.click('#config-grid .rename');
        await page.keyboard.press('Backspace');
      }
      const limit = field === '#config-name' ? '#config-limit' : '#rename-limit';
      await page.focus(field);
      await page.keyboard.type('x'.repeat(38));
      expect(await textOf(page, limit)).toBe('38 of 40 characters');
      await page.keyboard.type('yyyy');
      expect(await page.$eval(field, (el) => (el as HTMLInputElement).value)).toBe(
        'x'.repeat(38) + 'yy',
      );
      expect(await textOf(page, limit)).toBe('At most 40 characters');
      expect(await said(page)).toBe('At most 40 characters');
      // A paste that would pass the limit is refused whole, never cut.
      await page.keyboard.press('Control+a');
      await page.keyboard.press('Backspace');
      await page.keyboard.insertText('z'.repeat(41));
      expect(await page.$eval(field, (el) => (el as HTMLInputElement).value)).toBe('');
      await page.keyboard.insertText('z'.repeat(40));
      expect(await page.$eval(field, (el) => (el as HTMLInputElement).value)).toBe('z'.repeat(40));
    },
  );
});
