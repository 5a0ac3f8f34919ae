// The menu sheet on the built page, used through clicks, typing and
// selects; every case checks the page and what it stored.
import { afterEach, describe, expect, test } from 'vitest';
import { useBuiltSite } from '../support/suite';
import type { Page } from 'playwright-core';
import { lengthFromToneIndex, toneIndexFromLength } from '../../web/stage/scales';
import { noteName } from '../../web/texts/i18n';
import {
  closeUi,
  isHidden,
  KEY,
  openUi,
  reload,
  restingBalls,
  stored,
  storedJson,
  storedScene,
  textOf,
  texts,
} from './ui-page';

const DEFAULT_PRESETS = [20, 40, 60, 80, 100, 120, 140, 160, 180, 200];

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

function activeTab(p: Page): Promise<string[]> {
  return p.$$eval('.tab.active', (els) => els.map((el) => (el as HTMLElement).dataset.tab ?? ''));
}

function shownPanels(p: Page): Promise<string[]> {
  return p.$$eval('.panel', (els) =>
    els
      .filter((el) => !(el as HTMLElement).hidden)
      .map((el) => (el as HTMLElement).dataset.panel ?? ''),
  );
}

function fieldValues(p: Page, selector: string): Promise<string[]> {
  return p.$$eval(selector, (els) => els.map((el) => (el as HTMLInputElement).value));
}

async function openTab(p: Page, tab: string): Promise<void> {
  if (await isHidden(p, '#menu')) await p.click('#menu-toggle');
  await p.click(`#tab-${tab}`);
}

// One field row of a scene card, by its label.
const sceneField = (card: number, label: string, control: 'input' | 'select') =>
  `#scene-grid .card:nth-child(${card}) .field-row:has(.field-label:text-is("${label}")) ${control}`;

describe('opening and closing', () => {
  test('the menu button opens Scene, the sets button and set name open Sets', async () => {
    page = await openUi(site, { [KEY.setLabel]: { type: 'builtin', id: 'metro90' } });
    expect(await isHidden(page, '#menu')).toBe(true);
    await page.click('#menu-toggle');
    expect(await isHidden(page, '#menu')).toBe(false);
    expect([await activeTab(page), await shownPanels(page)]).toEqual([['scene'], ['scene']]);
    // The ball info makes way for the sheet at once.
    expect(await isHidden(page, '#ball-info')).toBe(true);
    await page.click('#tab-schemes');
    expect([await activeTab(page), await shownPanels(page)]).toEqual([['schemes'], ['schemes']]);
    await page.click('#menu-close');
    expect(await isHidden(page, '#menu')).toBe(true);
    await page.waitForFunction(() => !document.getElementById('ball-info')!.hidden, null, {
      timeout: 500,
    });

    await page.click('#sets-toggle');
    expect([await activeTab(page), await shownPanels(page)]).toEqual([['sets'], ['sets']]);
    expect(await texts(page, '#sets-grid .card-title')).toHaveLength(13);
    // One ball is counted in the singular.
    expect((await texts(page, '#sets-grid .card-meta')).slice(4, 7)).toEqual([
      '1 ball',
      '2 balls',
      '5 balls',
    ]);
    // A press on the backdrop beside the sheet closes it.
    await page.mouse.click(40, 400);
    expect(await isHidden(page, '#menu')).toBe(true);

    expect(await textOf(page, '#set-name')).toBe('Metronome 90');
    await page.click('#set-name');
    expect([await activeTab(page), await shownPanels(page)]).toEqual([['sets'], ['sets']]);

    // Behind the open sheet the toggles are still reached from the keyboard:
    // the sets button only switches tabs, the menu button closes the sheet.
    await page.click('#tab-scene');
    await page.focus('#sets-toggle');
    await page.keyboard.press('Enter');
    expect(await isHidden(page, '#menu')).toBe(false);
    expect([await activeTab(page), await shownPanels(page)]).toEqual([['sets'], ['sets']]);
    await page.focus('#menu-toggle');
    await page.keyboard.press('Enter');
    expect(await isHidden(page, '#menu')).toBe(true);
  });
});

describe('Scene tab', () => {
  test('a tempo of 400 shows 300, an emptied field gives 1', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2) });
    await openTab(page, 'scene');
    expect(await texts(page, '#scene-grid .card-title')).toEqual(['Ball 1', 'Ball 2']);
    const tempo = sceneField(2, 'Tempo', 'input');
    expect(await fieldValues(page, tempo)).toEqual(['100']);

    await page.fill(tempo, '400');
    await page.press(tempo, 'Tab');
    expect(await fieldValues(page, tempo)).toEqual(['300']);
    expect((await storedScene(page))!.map((b) => b.bpm)).toEqual([100, 300]);

    await page.fill(tempo, '');
    await page.press(tempo, 'Tab');
    expect(await fieldValues(page, tempo)).toEqual(['1']);
    expect((await storedScene(page))!.map((b) => b.bpm)).toEqual([100, 1]);

    // At 1 BPM and at rest the ball has no tempo to show; the card made
    // afresh shows the dash, and so does the ball info.
    await page.click('#menu-close');
    await openTab(page, 'scene');
    expect(await fieldValues(page, tempo)).toEqual(['']);
    expect(await page.$eval(tempo, (el) => (el as HTMLInputElement).placeholder)).toBe('—');
    await page.click('#menu-close');
    await page.waitForFunction(() =>
      document.getElementById('ball-info')!.textContent!.includes(' 2   —     '),
    );
  });

  test('the card shows the note a ball sounds, Auto for one with no tempo; choosing a tone moves the ball to its length; Auto keeps the thread', async () => {
    page = await openUi(site, {
      [KEY.scene]: [
        ...restingBalls(1, 0.45, { voicing: 0 }),
        { x: 0.8, length: 0.3, material: 1, bpm: 1, seq: 2 },
      ],
    });
    await openTab(page, 'scene');
    const tone = sceneField(1, 'Tone', 'select');
    // A thread of 0.45 × 800 px sounds the tone of that length.
    const sounding = toneIndexFromLength(0.45 * 800, 160, 600);
    expect(await fieldValues(page, tone)).toEqual([String(sounding)]);
    expect(await page.$eval(tone, (el) => (el as HTMLSelectElement).selectedOptions[0]!.text)).toBe(
      noteName(sounding),
    );
    expect(await fieldValues(page, sceneField(2, 'Tone', 'select'))).toEqual(['-1']);

    // 1280 × 800: ball radius 40, so minLength 160 and maxLength 600.
    const g4 = lengthFromToneIndex(13, 160, 600) / 800;
    await page.selectOption(tone, { label: 'G4' });
    const [moved] = (await storedScene(page))!;
    expect(moved!.note).toBe(13);
    expect(moved!.length).toBeCloseTo(g4, 6);

    await page.selectOption(tone, { label: 'Auto' });
    const [auto] = (await storedScene(page))!;
    expect(auto!.note).toBeUndefined();
    expect(auto!.length).toBeCloseTo(g4, 6);

    await page.selectOption(sceneField(1, 'Instrument', 'select'), { label: 'Gong' });
    await page.selectOption(sceneField(1, 'Chord', 'select'), { label: 'Minor' });
    await page.fill(sceneField(1, 'Entry', 'input'), '1.5');
    await page.press(sceneField(1, 'Entry', 'input'), 'Tab');
    expect((await storedScene(page))![0]).toMatchObject({ material: 11, voicing: 4, offset: 0.9 });
  });
});

describe('Tempos tab', () => {
  test('musical mode shows its three rows and the classic scale under the favourites', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2, 0.6, { playing: true }) });
    await openTab(page, 'settings');
    const rows = ['#musical-options', '#accent-row', '#tap-row'];
    const rowsHidden = () => Promise.all(rows.map((r) => isHidden(page!, r)));
    expect(await rowsHidden()).toEqual([true, true, true]);
    await page.check('#musical-mode');
    expect(await rowsHidden()).toEqual([false, false, false]);
    expect(await stored(page, KEY.musical)).toBe('1');

    await page.fill('#measure-input', '20');
    await page.press('#measure-input', 'Tab');
    expect(await stored(page, KEY.measure)).toBe('12');
    expect(await fieldValues(page, '#measure-input')).toEqual(['20']);
    await page.selectOption('#accent-select', 'ring');
    expect(await stored(page, KEY.accent)).toBe('ring');

    // A typed tempo snaps to the scale, and the field shows the snapped one.
    await page.click('#tab-scene');
    const tempo = sceneField(1, 'Tempo', 'input');
    await page.fill(tempo, '61');
    await page.press(tempo, 'Tab');
    expect(await fieldValues(page, tempo)).toEqual(['60']);
    expect((await storedScene(page))!.map((b) => b.bpm)).toEqual([60, 100]);

    await page.click('#tab-tempos');
    const scale = await texts(page, '#tempo-grid button.open');
    expect(scale).toHaveLength(39);
    expect([scale[0], scale[38]]).toEqual(['40 · Largo', '208 · Prestissimo']);
    expect(await texts(page, '#tempo-grid .panel-hint')).toEqual([
      'Musical mode: the classic scale replaces favorite tempos',
    ]);

    // Adding a favourite keeps the scale under the cards.
    await page.click('#tempo-add');
    const order = await page.$$eval('#tempo-grid > *', (els) =>
      els.map((el) =>
        el.classList.contains('tempo-card') ? 'card' : el.querySelector('.open') ? 'scale' : 'hint',
      ),
    );
    expect(order.slice(0, 12)).toEqual([...Array(11).fill('card'), 'hint']);
    expect(order.slice(12)).toEqual(Array(39).fill('scale'));
    expect(await storedJson(page, KEY.presets)).toEqual([...DEFAULT_PRESETS, 120]);

    // A scale tempo goes to every ball.
    await page.click('#tempo-grid button.open:text-is("63 · Larghetto")');
    expect((await storedScene(page))!.map((b) => b.bpm)).toEqual([63, 63]);

    // Switching musical mode off drops the scale and the rows again.
    await page.click('#tab-settings');
    await page.uncheck('#musical-mode');
    expect(await rowsHidden()).toEqual([true, true, true]);
    expect(await stored(page, KEY.musical)).toBe('0');
    expect(await texts(page, '#tempo-grid button.open')).toHaveLength(0);
  });

  test('edits and removals are stored, and Reset brings back the ten defaults', async () => {
    page = await openUi(site);
    await openTab(page, 'tempos');
    const cards = '#tempo-grid .tempo-card input';
    expect(await fieldValues(page, cards)).toEqual(DEFAULT_PRESETS.map(String));

    await page.fill(`#tempo-grid .tempo-card:nth-child(2) input`, '999');
    await page.press(`#tempo-grid .tempo-card:nth-child(2) input`, 'Tab');
    await page.click('#tempo-grid .tempo-card:nth-child(1) .icon-remove');
    expect(await fieldValues(page, cards)).toEqual([
      '300',
      '60',
      '80',
      '100',
      '120',
      '140',
      '160',
      '180',
      '200',
    ]);
    expect(await storedJson(page, KEY.presets)).toEqual([
      300, 60, 80, 100, 120, 140, 160, 180, 200,
    ]);
    // Favourites are a list only: no ball takes a tempo from them.
    expect((await storedScene(page))![0]!.bpm).toBe(1);

    await page.click('#preset-reset');
    expect(await fieldValues(page, cards)).toEqual(DEFAULT_PRESETS.map(String));
    expect(await storedJson(page, KEY.presets)).toEqual(DEFAULT_PRESETS);
    await reload(page);
    await openTab(page, 'tempos');
    expect(await fieldValues(page, cards)).toEqual(DEFAULT_PRESETS.map(String));
  });
});

interface StoredScheme {
  name: string;
  presets: number[];
  balls: { bpm?: number; material: number; playing?: boolean }[];
}

describe('Schemes tab', () => {
  test('saving twice under one name asks; Replace keeps one scheme, first in the list', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(2) });
    await openTab(page, 'schemes');
    expect(await texts(page, '#config-grid .empty')).toEqual(['Nothing saved yet.']);

    await page.fill('#config-name', 'Groove');
    await page.click('#config-save');
    await page.fill('#config-name', 'Other');
    await page.press('#config-name', 'Enter');
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Other', 'Groove']);
    expect(await fieldValues(page, '#config-name')).toEqual(['']);

    await page.fill('#config-name', '  Groove ');
    await page.click('#config-save');
    expect(await textOf(page, '#config-ask-text')).toBe('“Groove” is already saved. Replace it?');
    await page.click('#config-replace');
    expect(await isHidden(page, '#config-ask')).toBe(true);
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Groove', 'Other']);
    expect(await texts(page, '#config-grid .card-meta')).toEqual(['2 balls', '2 balls']);
    const schemes = (await storedJson<StoredScheme[]>(page, KEY.schemes))!;
    expect(schemes.map((s) => s.name)).toEqual(['Groove', 'Other']);
    expect(schemes[0]!.presets).toEqual(DEFAULT_PRESETS);

    // An empty name takes the next free default name.
    await page.click('#config-save');
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Scheme 3', 'Groove', 'Other']);
    await page.click('#config-grid .card:nth-child(2) .remove');
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Scheme 3', 'Other']);
    await page.click('#config-save');
    expect(await texts(page, '#config-grid .card-title')).toEqual([
      'Scheme 4',
      'Scheme 3',
      'Other',
    ]);
    expect((await storedJson<StoredScheme[]>(page, KEY.schemes))!.map((s) => s.name)).toEqual([
      'Scheme 4',
      'Scheme 3',
      'Other',
    ]);
  });

  test('opening a scheme replaces favourites and balls, starts them all and shows its name', async () => {
    const scheme = {
      name: 'Bells at dusk',
      presets: [33, 66],
      balls: [
        { x: 0.3, length: 0.5, material: 4, bpm: 50, seq: 1 },
        { x: 0.7, length: 0.3, material: 2, bpm: 90, note: 17, seq: 2 },
        { x: 0.5, length: 0.4, material: 0, bpm: 70, seq: 3 },
      ],
      savedAt: 1000,
    };
    page = await openUi(site, { [KEY.scene]: restingBalls(1), [KEY.schemes]: [scheme] });
    await openTab(page, 'schemes');
    expect(await texts(page, '#config-grid .card-meta')).toEqual(['3 balls']);
    await page.click('#config-grid .open');

    expect(await isHidden(page, '#menu')).toBe(true);
    expect(await textOf(page, '#set-name')).toBe('Bells at dusk');
    expect(await isHidden(page, '#set-name')).toBe(false);
    expect(await storedJson(page, KEY.setLabel)).toEqual({ type: 'scheme', name: 'Bells at dusk' });
    expect(await storedJson(page, KEY.presets)).toEqual([33, 66]);
    const scene = (await storedScene(page))!;
    expect(scene.map((b) => [b.material, b.bpm, b.note, b.playing])).toEqual([
      [4, 50, undefined, true],
      [2, 90, 17, true],
      [0, 70, undefined, true],
    ]);
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '3/12');

    await openTab(page, 'tempos');
    expect(await fieldValues(page, '#tempo-grid .tempo-card input')).toEqual(['33', '66']);
  });
});

describe('Sets tab', () => {
  const openSet = async (p: Page, name: string) => {
    await openTab(p, 'sets');
    await p.click(`#sets-grid .card:has(.card-title:text-is("${name}")) .open`);
  };

  test('opening a set closes the sheet, lays out its balls in their own chords and keeps the favourites', async () => {
    page = await openUi(site, { [KEY.scene]: restingBalls(12), [KEY.presets]: [45, 90] });
    // The chord for new balls is for balls added afterwards: a set's balls
    // without a chord of their own sound single notes.
    await page.click('#voicing-btn');
    expect(await textOf(page, '#voicing-btn')).toBe('New balls: Octave');
    await openSet(page, 'Perezvon (festive chime)');

    expect(await isHidden(page, '#menu')).toBe(true);
    expect(await textOf(page, '#set-name')).toBe('Perezvon (festive chime)');
    expect(await storedJson(page, KEY.setLabel)).toEqual({ type: 'builtin', id: 'perezvon' });
    expect(await storedJson(page, KEY.presets)).toEqual([45, 90]);
    const scene = (await storedScene(page))!;
    expect(scene.map((b) => [b.material, b.note, b.voicing, b.playing])).toEqual([
      [4, 5, undefined, true],
      [1, 15, undefined, true],
      [1, 17, undefined, true],
      [1, 18, undefined, true],
      [1, 20, undefined, true],
    ]);
    scene.forEach((b, i) => expect(b.x).toBeCloseTo((i + 1) / 6, 6));
    await page.waitForFunction(() => document.getElementById('ball-count')!.textContent === '5/12');
    // The balls on the stage hold their chords, not only their stored records.
    await page.waitForFunction(
      () => document.getElementById('ball-info')!.textContent!.split('\n').length === 5,
    );
    expect((await textOf(page, '#ball-info')).split('\n').map((l) => l.split(' ').pop())).toEqual(
      // No chord named: each line ends with its instrument (Deep Bell, Bell).
      Array(5).fill('Bell'),
    );

    await openTab(page, 'tempos');
    expect(await fieldValues(page, '#tempo-grid .tempo-card input')).toEqual(['45', '90']);

    // A set ball with a chord of its own keeps it.
    await openSet(page, 'Organ chord (major)');
    expect((await storedScene(page))!.map((b) => [b.material, b.note, b.voicing])).toEqual([
      [5, 10, 3],
    ]);
    expect(await textOf(page, '#voicing-btn')).toBe('New balls: Octave');
  });
});

describe('language', () => {
  test('Spanish changes the dock, the sheet and the set name, and survives a reload', async () => {
    page = await openUi(site, { [KEY.setLabel]: { type: 'builtin', id: 'twinkle' } });
    expect(await textOf(page, '#set-name')).toBe('Twinkle Twinkle');
    await openTab(page, 'settings');
    await page.selectOption('#lang-select', 'es');

    const dock = () => texts(page!, '#dock button');
    expect(await dock()).toEqual(['Bloquear', 'Silencio', 'Pausa', 'Bolas nuevas: Nota']);
    expect(await textOf(page, '#set-name')).toBe('Estrellita');
    expect(await textOf(page, '#tab-settings')).toBe('Ajustes');
    expect(await textOf(page, '#musical-label')).toBe('Metrónomo musical');
    expect(await texts(page, '#materials-menu .tool')).toContain('Campana grave');
    expect(await stored(page, KEY.language)).toBe('es');

    await reload(page);
    expect(await dock()).toEqual(['Bloquear', 'Silencio', 'Pausa', 'Bolas nuevas: Nota']);
    expect(await textOf(page, '#set-name')).toBe('Estrellita');
    expect(await textOf(page, '#hint')).toContain('toca una bola');
    await page.click('#lock-btn');
    expect(await textOf(page, '#lock-btn')).toBe('Desbloquear');
    await page.click('#lock-btn');

    await openTab(page, 'schemes');
    expect(await page.$eval('#config-name', (el) => (el as HTMLInputElement).placeholder)).toBe(
      'nombre del esquema',
    );
    await page.click('#config-save');
    expect(await texts(page, '#config-grid .card-title')).toEqual(['Esquema 1']);
    expect(await texts(page, '#config-grid .card-meta')).toEqual(['1 bola']);
    await page.click('#tab-settings');
    expect(await fieldValues(page, '#lang-select')).toEqual(['es']);
  });
});
