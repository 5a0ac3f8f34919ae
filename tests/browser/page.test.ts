// The built page in Chromium: its head, its markup, and where its styles put
// each region. The front-end script is kept out, so the document is the markup
// as written and every state examined is one a case sets itself.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { openSite, type PageSite } from '../support/browser';

const SCRIPT = /\/assets\/index-[^/]*\.js$/;

interface Box {
  top: number;
  left: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

interface Insets {
  top: number;
  right: number;
  bottom: number;
  left: number;
}

const NO_INSETS: Insets = { top: 0, right: 0, bottom: 0, left: 0 };

let site: PageSite;
beforeAll(async () => {
  site = await openSite();
});
afterAll(async () => {
  await site?.close();
});

async function openPage(width: number, height: number, insets = NO_INSETS): Promise<Page> {
  const context = await site.newContext({ viewport: { width, height } });
  await context.route(SCRIPT, (route) => route.abort());
  const page = await context.newPage();
  if (insets !== NO_INSETS) {
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  }
  await page.goto('/');
  return page;
}

async function closePage(page: Page | undefined): Promise<void> {
  await page?.context().close();
}

// Shows what the script would fill in and un-hide: twelve instrument buttons,
// a set name and a ball information block.
async function revealControls(page: Page, setName = 'Metronome 60'): Promise<void> {
  await page.evaluate((name) => {
    const menu = document.getElementById('materials-menu')!;
    for (let i = 0; i < 12; i++) {
      const tool = document.createElement('button');
      tool.type = 'button';
      tool.className = 'tool';
      tool.textContent = `Instrument ${i + 1}`;
      menu.append(tool);
    }
    menu.hidden = false;
    const setButton = document.getElementById('set-name')!;
    setButton.textContent = name;
    setButton.hidden = false;
    const info = document.getElementById('ball-info')!;
    info.textContent = ' 1 120 BPM C4    Bell\n 2  60 BPM G4    Organ Major';
    info.hidden = false;
  }, setName);
}

function box(page: Page, selector: string): Promise<Box> {
  return page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return {
      top: r.top,
      left: r.left,
      right: r.right,
      bottom: r.bottom,
      width: r.width,
      height: r.height,
    };
  });
}

function styles(page: Page, selector: string, props: string[]): Promise<Record<string, string>> {
  return page.$eval(
    selector,
    (el, names) => {
      const cs = getComputedStyle(el);
      return Object.fromEntries(names.map((n) => [n, cs.getPropertyValue(n)]));
    },
    props,
  );
}

// The id (or tag) of the topmost element at the centre of a region.
function hitAtCentre(page: Page, selector: string): Promise<string> {
  return page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit ? hit.id || hit.tagName.toLowerCase() : 'nothing';
  });
}

describe('document', () => {
  let page: Page;
  beforeAll(async () => {
    page = await openPage(1280, 800);
  });
  afterAll(() => closePage(page));

  test('the head holds charset, viewport, title, one style and one module script, nothing else', async () => {
    const raw = await (await page.request.get('/')).text();
    expect(raw.startsWith('<!doctype html>')).toBe(true);

    const head = await page.evaluate(() => ({
      doctype: document.doctype?.name,
      lang: document.documentElement.getAttribute('lang'),
      characterSet: document.characterSet,
      order: [...document.head.children].map((el) => el.tagName.toLowerCase()),
      charset: document.querySelector('meta[charset]')?.getAttribute('charset'),
      viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
      title: document.title,
      scripts: [...document.scripts].map((s) => ({
        type: s.type,
        crossorigin: s.hasAttribute('crossorigin'),
        src: s.getAttribute('src'),
        inline: s.text.trim() !== '',
      })),
      styles: document.querySelectorAll('style').length,
      loaded: document.querySelectorAll('link, img, iframe, object, embed, [style*="url("]').length,
    }));
    expect(head).toMatchObject({
      doctype: 'html',
      lang: 'ru',
      characterSet: 'UTF-8',
      order: ['meta', 'meta', 'title', 'style', 'script'],
      charset: 'UTF-8',
      viewport:
        'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no, viewport-fit=cover',
      title: 'ZEN:DULA',
      styles: 1,
      loaded: 0,
    });
    expect(head.scripts).toHaveLength(1);
    expect(head.scripts[0]).toMatchObject({ type: 'module', crossorigin: true, inline: false });
    expect(head.scripts[0]!.src).toMatch(/^\.\/assets\/index-[A-Za-z0-9_-]{8}\.js$/);
  });

  test('the body holds its regions in order, the SVG definitions first, the live region last', async () => {
    const order = await page.evaluate(() =>
      [...document.body.children].map((el) => el.id || el.tagName.toLowerCase()),
    );
    expect(order).toEqual([
      'svg',
      'stage',
      'controls',
      'materials-toggle',
      'materials-menu',
      'sets-toggle',
      'ball-count',
      'listen-mark',
      'routine-now',
      'dock',
      'count-in',
      'timing',
      'foot',
      'ball-info',
      'set-name',
      'menu-toggle',
      'menu',
      'undo-notice',
      'announcer',
    ]);
  });

  // [id, tag, attributes, text (undefined: not checked), hidden]
  const elements: [string, string, Record<string, string>, string | undefined, boolean][] = [
    ['stage', 'canvas', { role: 'img', 'aria-label': 'Pendulum stage', tabindex: '-1' }, '', false],
    ['brand', 'div', { 'aria-hidden': 'true' }, 'ZEN:DULA', false],
    ['materials-toggle', 'button', { type: 'button', 'aria-label': 'Instruments' }, '▦', false],
    ['materials-menu', 'div', {}, '', true],
    [
      'sets-toggle',
      'button',
      { type: 'button', 'aria-label': 'Sets', 'aria-haspopup': 'dialog' },
      '♪',
      false,
    ],
    ['ball-count', 'span', { class: 'count-chip' }, '1/12', false],
    ['practice-status', 'div', {}, undefined, true],
    ['practice-step', 'span', {}, '', true],
    ['practice-silent', 'span', {}, '', true],
    ['practice-time', 'span', {}, '', true],
    ['lock-btn', 'button', { type: 'button', 'aria-pressed': 'false' }, 'Lock', false],
    ['mute-btn', 'button', { type: 'button', 'aria-pressed': 'false' }, 'Mute', false],
    ['pause-btn', 'button', { type: 'button' }, 'Pause', false],
    ['voicing-btn', 'button', { type: 'button' }, 'New balls: Single', false],
    ['hint', 'div', {}, 'touch a ball and pull to set the tempo; drag down to delete', false],
    ['ball-info', 'div', { 'aria-hidden': 'true' }, '', true],
    ['timing', 'section', {}, undefined, true],
    ['timing-strip', 'div', { 'aria-hidden': 'true' }, '', false],
    ['timing-figures', 'div', { 'aria-hidden': 'true' }, '', false],
    ['timing-read', 'button', { type: 'button' }, 'Read my timing', false],
    ['set-name', 'button', { type: 'button', 'aria-haspopup': 'dialog' }, '', true],
    [
      'menu-toggle',
      'button',
      { type: 'button', 'aria-label': 'Menu', 'aria-haspopup': 'dialog' },
      '≡',
      false,
    ],
    ['menu', 'div', {}, undefined, true],
    ['undo-notice', 'div', {}, undefined, true],
    ['undo-btn', 'button', { type: 'button' }, 'Undo', false],
    ['logo', 'svg', { viewBox: '0 0 96 76', 'aria-hidden': 'true', focusable: 'false' }, '', false],
    ['menu-title', 'h1', {}, 'ZEN:DULA', false],
    ['menu-close', 'button', { type: 'button', 'aria-label': 'Close' }, '×', false],
    ['scene-hint', 'p', { class: 'panel-hint' }, 'Scene metronomes', false],
    ['scene-grid', 'div', { class: 'grid' }, '', false],
    ['scene-clear', 'button', { type: 'button' }, 'Clear scene', false],
    ['tempo-grid', 'div', { class: 'grid' }, '', false],
    ['tempo-add', 'button', { type: 'button' }, '+ Add tempo', false],
    ['preset-reset', 'button', { type: 'button' }, 'Reset', false],
    ['sets-hint', 'p', { class: 'panel-hint' }, 'Starter sets', false],
    ['sets-grid', 'div', { class: 'grid' }, '', false],
    [
      'config-name',
      'input',
      {
        type: 'text',
        placeholder: 'scheme name',
        'aria-label': 'scheme name',
        'aria-describedby': 'config-limit',
      },
      '',
      false,
    ],
    ['config-save', 'button', { type: 'button' }, 'Save', false],
    ['config-limit', 'p', { class: 'name-limit' }, '0 of 40 characters', false],
    ['config-ask', 'div', { role: 'group', 'aria-labelledby': 'config-ask-text' }, undefined, true],
    ['config-replace', 'button', { type: 'button' }, 'Replace', false],
    ['config-keep-both', 'button', { type: 'button' }, 'Keep both', false],
    ['config-grid', 'div', { class: 'grid' }, '', false],
    ['show-tempo', 'input', { type: 'checkbox' }, '', false],
    ['show-tempo-label', 'span', {}, 'Always show tempo and tone', false],
    ['haptics', 'input', { type: 'checkbox' }, '', false],
    ['haptics-label', 'span', {}, 'Vibrate on accent', false],
    ['musical-mode', 'input', { type: 'checkbox' }, '', false],
    ['musical-label', 'span', {}, 'Musical metronome', false],
    ['musical-options', 'div', { class: 'setting-row' }, undefined, true],
    ['measure-label', 'span', { class: 'field-label' }, 'Beats per bar', false],
    [
      'measure-input',
      'input',
      {
        type: 'number',
        min: '1',
        max: '12',
        step: '1',
        value: '4',
        'aria-labelledby': 'measure-label',
      },
      '',
      false,
    ],
    ['accent-row', 'div', { class: 'setting-row' }, undefined, true],
    ['accent-label', 'span', { class: 'field-label' }, 'Accent', false],
    ['accent-select', 'select', { 'aria-labelledby': 'accent-label' }, undefined, false],
    ['accent-ring', 'option', { value: 'ring' }, 'Bell', false],
    ['accent-soft', 'option', { value: 'soft' }, 'Louder', false],
    ['accent-off', 'option', { value: 'off' }, 'Off', false],
    ['tap-row', 'div', { class: 'setting-row' }, undefined, true],
    ['tap-tempo', 'button', { type: 'button' }, 'Tap tempo', false],
    ['lang-label', 'span', {}, 'Language', false],
    ['lang-select', 'select', { 'aria-labelledby': 'lang-label' }, undefined, false],
    [
      'key-list',
      'section',
      { class: 'key-list', tabindex: '-1', 'aria-labelledby': 'keys-title' },
      undefined,
      false,
    ],
    ['keys-title', 'h3', {}, 'Keys', false],
    ['keys-note', 'p', { class: 'keys-note' }, '', false],
    ['keys-table', 'table', {}, '', false],
    ['credits-title', 'h3', {}, 'Credits', false],
    ['credits-body', 'p', {}, '', false],
    [
      'announcer',
      'div',
      { class: 'visually-hidden', role: 'status', 'aria-live': 'polite', 'aria-atomic': 'true' },
      '',
      false,
    ],
  ];

  test.each(elements)(
    '#%s is a %s with its attributes and text',
    async (id, tag, attrs, text, hidden) => {
      const found = await page.evaluate((elementId) => {
        const el = document.getElementById(elementId);
        if (!el) return null;
        return {
          tag: el.tagName.toLowerCase(),
          attrs: Object.fromEntries([...el.attributes].map((a) => [a.name, a.value])),
          text: el.textContent!.trim(),
          hidden: el.hasAttribute('hidden'),
        };
      }, id);
      expect(found).not.toBeNull();
      expect(found!.tag).toBe(tag);
      expect(found!.attrs).toMatchObject(attrs);
      if (text !== undefined) expect(found!.text).toBe(text);
      expect(found!.hidden).toBe(hidden);
    },
  );

  test('the brand text keeps its colon alone in an e-colon span, in the brand and the sheet title', async () => {
    const marks = await page.evaluate(() =>
      ['#brand > span', '#menu-title'].map((sel) => {
        const host = document.querySelector(sel)!;
        return [...host.childNodes].map((n) =>
          n.nodeType === Node.TEXT_NODE
            ? n.textContent
            : `${(n as Element).className}:${n.textContent}`,
        );
      }),
    );
    expect(marks).toEqual([
      ['ZEN', 'e-colon::', 'DULA'],
      ['ZEN', 'e-colon::', 'DULA'],
    ]);
  });

  test('the sheet holds header, seven tabs and seven panels paired by name, no tab active', async () => {
    const sheet = await page.evaluate(() => {
      const describe = (el: Element) =>
        el.tagName.toLowerCase() +
        (el.id ? `#${el.id}` : '') +
        (el.getAttribute('class') ? `.${el.getAttribute('class')}` : '');
      return {
        sheet: [...document.querySelectorAll('#menu > *')].map(describe),
        dialog: ['role', 'aria-modal', 'aria-label'].map((a) =>
          document.querySelector('.sheet')!.getAttribute(a),
        ),
        tablist: ['role', 'aria-label'].map((a) =>
          document.querySelector('nav.tabs')!.getAttribute(a),
        ),
        parts: [...document.querySelectorAll('#menu > .sheet > *')].map(describe),
        head: [...document.querySelectorAll('.sheet-head > *')].map(describe),
        title: [...document.querySelectorAll('.sheet-title > *')].map(describe),
        tabs: [...document.querySelectorAll('nav.tabs > *')].map((b) => [
          b.className,
          b.getAttribute('type'),
          b.getAttribute('data-tab'),
          b.id,
          b.textContent,
        ]),
        panels: [...document.querySelectorAll('main.panels > *')].map((p) => [
          p.tagName.toLowerCase(),
          p.className,
          p.getAttribute('data-panel'),
          [p.id, p.getAttribute('role'), p.getAttribute('aria-labelledby')].join(' '),
          p.hasAttribute('hidden'),
          [...p.children].map(describe),
        ]),
      };
    });
    expect(sheet.sheet).toEqual(['div.sheet']);
    expect(sheet.dialog).toEqual(['dialog', 'true', 'Menu']);
    expect(sheet.tablist).toEqual(['tablist', 'Menu sections']);
    expect(sheet.parts).toEqual(['header.sheet-head', 'nav.tabs', 'main.panels']);
    expect(sheet.head).toEqual(['div.sheet-title', 'button#menu-close']);
    expect(sheet.title).toEqual(['svg#logo', 'h1#menu-title']);
    expect(sheet.tabs).toEqual([
      ['tab', 'button', 'scene', 'tab-scene', 'Scene'],
      ['tab', 'button', 'tempos', 'tab-tempos', 'Tempos'],
      ['tab', 'button', 'sets', 'tab-sets', 'Sets'],
      ['tab', 'button', 'schemes', 'tab-schemes', 'Schemes'],
      ['tab', 'button', 'practice', 'tab-practice', 'Practice'],
      ['tab', 'button', 'log', 'tab-log', 'Log'],
      ['tab', 'button', 'settings', 'tab-settings', 'Settings'],
    ]);
    expect(sheet.panels).toEqual([
      [
        'section',
        'panel',
        'scene',
        'panel-scene tabpanel tab-scene',
        true,
        [
          'p#scene-hint.panel-hint',
          'div#scene-grid.grid',
          'div.menu-actions',
          'div#scene-midi.config-save scheme-file scene-midi',
          'p#scene-midi-status.scheme-file-status',
        ],
      ],
      [
        'section',
        'panel',
        'tempos',
        'panel-tempos tabpanel tab-tempos',
        false,
        ['div#tempo-grid.grid', 'div.menu-actions'],
      ],
      [
        'section',
        'panel',
        'sets',
        'panel-sets tabpanel tab-sets',
        true,
        ['p#sets-hint.panel-hint', 'div#sets-grid.grid'],
      ],
      [
        'section',
        'panel',
        'schemes',
        'panel-schemes tabpanel tab-schemes',
        true,
        [
          'div.config-save',
          'p#config-limit.name-limit',
          'div#config-ask.config-ask',
          'div#scheme-file.config-save scheme-file',
          'div#export-form.card export-form',
          'p#scheme-file-status.scheme-file-status',
          'div#scheme-clash.card scheme-clash',
          'div#config-grid.grid',
          'h3#routines-title.panel-hint',
          'div#routine-grid.grid',
        ],
      ],
      [
        'section',
        'panel',
        'practice',
        'panel-practice tabpanel tab-practice',
        true,
        ['p#practice-hint.panel-hint', 'div.settings-block'],
      ],
      [
        'section',
        'panel',
        'log',
        'panel-log tabpanel tab-log',
        true,
        [
          'p#log-hint.panel-hint',
          'p#log-empty.log-note',
          'h2#log-minutes-title.log-title',
          'svg#log-minutes.log-chart',
          'h2#log-tempo-title.log-title',
          'p#log-no-tempo.log-note',
          'svg#log-tempo.log-chart',
          'div#log-legend.log-legend',
          'h2#log-timing-title.log-title',
          'p#log-no-timing.log-note',
          'div.log-timing',
          'details#log-figures.log-figures',
          'div.config-save log-actions',
          'div#log-clear-ask.config-ask',
          'p#log-status.scheme-file-status',
        ],
      ],
      [
        'section',
        'panel',
        'settings',
        'panel-settings tabpanel tab-settings',
        true,
        ['div.settings-block', 'section#key-list.key-list', 'div.credits'],
      ],
    ]);
  });

  test('the settings rows come in order, the musical ones hidden', async () => {
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('#panel-settings .settings-block > *')].map((row) => [
        row.tagName.toLowerCase(),
        row.className,
        row.id || null,
        row.hasAttribute('hidden'),
        [...row.querySelectorAll('input, select, button')].map((c) => c.id),
      ]),
    );
    expect(rows).toEqual([
      ['label', 'toggle-row', null, false, ['show-tempo']],
      ['label', 'toggle-row', null, false, ['haptics']],
      ['label', 'toggle-row', null, false, ['musical-mode']],
      ['div', 'setting-row', 'musical-options', true, ['measure-input']],
      ['div', 'setting-row', 'accent-row', true, ['accent-select']],
      ['div', 'setting-row', 'tap-row', true, ['tap-tempo']],
      ['div', 'setting-row', 'picture-delay-row', false, ['picture-delay']],
      ['label', 'toggle-row', null, false, ['lang-select']],
    ]);
    const languages = await page.$$eval('#lang-select option', (options) =>
      options.map((o) => [(o as HTMLOptionElement).value, o.textContent]),
    );
    expect(languages).toEqual([
      ['en', 'English'],
      ['es', 'Español'],
    ]);
  });

  test('the practice rows come in order: the trainer, the silent bars, the timer, the count-in, the count shown', async () => {
    const rows = await page.evaluate(() =>
      [...document.querySelectorAll('#panel-practice .settings-block > *')].map((row) => [
        row.className,
        [...row.querySelectorAll('input, select')].map((c) => c.id),
      ]),
    );
    expect(rows).toEqual([
      ['toggle-row', ['trainer-on']],
      ['setting-row', ['trainer-from']],
      ['setting-row', ['trainer-to']],
      ['setting-row', ['trainer-step']],
      ['setting-row', ['trainer-bars']],
      ['setting-row', ['trainer-mode']],
      ['toggle-row', ['silence-on']],
      ['setting-row', ['silence-play']],
      ['setting-row', ['silence-rest']],
      ['toggle-row', ['mute-on']],
      ['setting-row', ['mute-chance']],
      ['setting-row', ['mute-to']],
      ['setting-row', ['mute-minutes']],
      ['setting-row', ['mute-unit']],
      ['toggle-row', ['mute-each']],
      ['toggle-row', ['mute-hide']],
      ['setting-row', ['timer-minutes']],
      ['setting-row', ['countin-select']],
      ['toggle-row', ['show-count']],
      // Listening: its switch, Calibrate, the line that says what it heard,
      // and which ball's beats the player's strikes are matched to.
      ['toggle-row', ['listen-on']],
      ['setting-row', []],
      ['', []],
      ['setting-row', ['listen-match']],
    ]);
  });

  test('the hidden SVG defines the three gradients and the logo, used twice', async () => {
    const defs = await page.evaluate(() => {
      const svg = document.body.firstElementChild!;
      const attrs = (el: Element, names: string[]) => names.map((n) => el.getAttribute(n));
      return {
        svg: [svg.tagName, ...attrs(svg, ['width', 'height', 'aria-hidden', 'focusable'])],
        position: getComputedStyle(svg).position,
        gradients: [...svg.querySelectorAll('radialGradient')].map((g) => [
          ...attrs(g, ['id', 'cx', 'cy', 'r']),
          [...g.querySelectorAll('stop')].map((s) => attrs(s, ['offset', 'stop-color'])),
        ]),
        symbol: attrs(svg.querySelector('symbol')!, ['id', 'viewBox']),
        shapes: [...svg.querySelectorAll('symbol > *')].map((s) => [
          s.tagName,
          ...[...s.attributes].map((a) => `${a.name}=${a.value}`),
        ]),
        uses: [...document.querySelectorAll('use')].map((u) => [
          u.getAttribute('href'),
          u.closest('svg')!.id || u.closest('svg')!.parentElement!.id,
          u.closest('svg')!.getAttribute('viewBox'),
        ]),
      };
    });
    expect(defs.svg).toEqual(['svg', '0', '0', 'true', 'false']);
    expect(defs.position).toBe('absolute');
    expect(defs.gradients).toEqual([
      [
        'lg-wood',
        '0.35',
        '0.3',
        '0.9',
        [
          ['0', '#c99a63'],
          ['0.55', '#8a5a2e'],
          ['1', '#5c3b1d'],
        ],
      ],
      [
        'lg-bell',
        '0.35',
        '0.3',
        '0.9',
        [
          ['0', '#f4d78c'],
          ['0.55', '#c99b3f'],
          ['1', '#7e5a20'],
        ],
      ],
      [
        'lg-glass',
        '0.35',
        '0.3',
        '0.95',
        [
          ['0', '#cfeaff'],
          ['0.6', '#7fb2dd'],
          ['1', '#40658c'],
        ],
      ],
    ]);
    expect(defs.symbol).toEqual(['logo-mark', '0 0 96 76']);
    const thread = (x: number, y2: number) => [
      'line',
      `x1=${x}`,
      'y1=6',
      `x2=${x}`,
      `y2=${y2}`,
      'stroke=#454f68',
      'stroke-width=1.5',
    ];
    expect(defs.shapes).toEqual([
      ['rect', 'x=6', 'y=4', 'width=84', 'height=3', 'rx=1.5', 'fill=#454f68'],
      thread(24, 33),
      thread(48, 49),
      thread(72, 24),
      ['circle', 'cx=24', 'cy=42', 'r=9', 'fill=url(#lg-wood)'],
      ['circle', 'cx=48', 'cy=58', 'r=9', 'fill=url(#lg-bell)'],
      ['circle', 'cx=72', 'cy=32', 'r=8', 'fill=url(#lg-glass)'],
      ['circle', 'cx=21', 'cy=39', 'r=2.4', 'fill=#fff', 'opacity=0.4'],
      ['circle', 'cx=45', 'cy=55', 'r=2.4', 'fill=#fff', 'opacity=0.4'],
      ['circle', 'cx=69.4', 'cy=29.4', 'r=2', 'fill=#fff', 'opacity=0.45'],
    ]);
    expect(defs.uses).toEqual([
      ['#logo-mark', 'brand', '0 0 96 76'],
      ['#logo-mark', 'logo', '0 0 96 76'],
    ]);
  });
});

// Distances of each region from the window's edges (before insets), by the
// side it is anchored to, and its stacking level.
interface Placement {
  selector: string;
  top?: number;
  right?: number;
  bottom?: number;
  left?: number;
  width?: number;
  height?: number;
  zIndex?: string;
}

// Anchored to the window itself, whatever the insets.
const FULL_WIDTH: Placement[] = [
  { selector: '#stage', top: 0, left: 0, right: 0, bottom: 0, zIndex: 'auto' },
  { selector: '#foot', left: 0, right: 0 },
];

const WIDE: Placement[] = [
  { selector: '#controls', top: 14, left: 14, zIndex: '6' },
  { selector: '#brand svg', left: 14, width: 34, height: (34 * 76) / 96 },
  { selector: '#menu-toggle', top: 14, right: 14, width: 42, height: 42, zIndex: 'auto' },
  { selector: '#sets-toggle', top: 14, right: 66, width: 42, height: 42, zIndex: '6' },
  { selector: '#materials-toggle', top: 64, right: 14, width: 42, height: 42, zIndex: '6' },
  { selector: '#ball-count', top: 14, right: 116, zIndex: '6' },
  { selector: '#set-name', top: 64, right: 66, height: 42, zIndex: '6' },
  { selector: '#materials-menu', top: 114, right: 14, zIndex: '7' },
  { selector: '#dock', bottom: 14, zIndex: '6' },
  { selector: '#foot', bottom: 64, zIndex: '4' },
  { selector: '#ball-info', top: 56, left: 8, zIndex: '4' },
];

async function expectPlacements(
  page: Page,
  placements: Placement[],
  width: number,
  height: number,
  insets = NO_INSETS,
): Promise<void> {
  for (const p of placements) {
    const b = await box(page, p.selector);
    const z = (await styles(page, p.selector, ['z-index']))['z-index'];
    const at = (side: string) => `${p.selector} ${side}`;
    if (p.top !== undefined) expect(b.top - insets.top, at('top')).toBeCloseTo(p.top, 1);
    if (p.left !== undefined) expect(b.left - insets.left, at('left')).toBeCloseTo(p.left, 1);
    if (p.right !== undefined)
      expect(width - b.right - insets.right, at('right')).toBeCloseTo(p.right, 1);
    if (p.bottom !== undefined)
      expect(height - b.bottom - insets.bottom, at('bottom')).toBeCloseTo(p.bottom, 1);
    if (p.width !== undefined) expect(b.width, at('width')).toBeCloseTo(p.width, 1);
    if (p.height !== undefined) expect(b.height, at('height')).toBeCloseTo(p.height, 1);
    if (p.zIndex !== undefined) expect(z, at('z-index')).toBe(p.zIndex);
  }
}

describe('layout', () => {
  test.each([
    ['without insets', NO_INSETS],
    ['inside safe-area insets', { top: 20, right: 40, bottom: 50, left: 30 }],
  ])('at 1280 × 800 %s every fixed region sits at its place', async (_, insets) => {
    const page = await openPage(1280, 800, insets);
    try {
      await revealControls(page);
      await expectPlacements(page, FULL_WIDTH, 1280, 800);
      await expectPlacements(page, WIDE, 1280, 800, insets);
      const dock = await box(page, '#dock');
      expect((dock.left + dock.right) / 2).toBeCloseTo(640, 0);
      const base = await page.evaluate(() => ({
        html: document.documentElement.getBoundingClientRect().height,
        body: document.body.getBoundingClientRect().height,
        background: getComputedStyle(document.body).backgroundColor,
        font: getComputedStyle(document.body).fontFamily,
        colorScheme: getComputedStyle(document.documentElement).colorScheme,
        scroll: [document.scrollingElement!.scrollWidth, document.scrollingElement!.scrollHeight],
      }));
      expect(base).toEqual({
        html: 800,
        body: 800,
        background: 'rgb(11, 13, 18)',
        font: 'ui-sans-serif, system-ui, -apple-system, sans-serif',
        colorScheme: 'dark',
        scroll: [1280, 800],
      });
    } finally {
      await closePage(page);
    }
  });

  // Narrow windows stack the toggles in one column at the right edge.
  const narrowTop: Placement[] = [
    { selector: '#menu-toggle', top: 14, right: 14 },
    { selector: '#sets-toggle', top: 64, right: 14 },
    { selector: '#materials-toggle', top: 114, right: 14 },
    { selector: '#ball-count', top: 64, right: 64 },
    { selector: '#set-name', top: 64, right: 120 },
    { selector: '#materials-menu', top: 164, right: 14 },
  ];
  const wideTop = WIDE.filter((p) =>
    [
      '#menu-toggle',
      '#sets-toggle',
      '#materials-toggle',
      '#ball-count',
      '#set-name',
      '#materials-menu',
    ].includes(p.selector),
  );

  test.each([
    [560, 480, narrowTop, '5px', 0.07, 190],
    [360, 480, narrowTop, '5px', 0.07, 190],
    [561, 480, wideTop, '6px', 0.12, 140],
  ])(
    'at %i × %i the top right follows its layout',
    async (width, height, placements, controlsGap, brandSpacing, menuMargin) => {
      const page = await openPage(width, height);
      try {
        await revealControls(page);
        await expectPlacements(page, placements, width, height);
        expect((await styles(page, '#controls', ['gap'])).gap).toBe(controlsGap);
        const brand = await styles(page, '#brand', ['gap', 'letter-spacing']);
        expect(brand.gap).toBe('6px');
        expect(parseFloat(brand['letter-spacing']!)).toBeCloseTo(12 * brandSpacing, 2);
        // Twelve instruments do not fit: the menu stops short of the bottom and scrolls.
        const menu = await box(page, '#materials-menu');
        expect(menu.height).toBeCloseTo(height - menuMargin, 0);
        const scrolls = await page.$eval('#materials-menu', (m) => m.scrollHeight > m.clientHeight);
        expect(scrolls).toBe(true);
        // The chip never runs into the sets toggle beside it.
        const chip = await box(page, '#ball-count');
        const sets = await box(page, '#sets-toggle');
        expect(chip.right).toBeLessThanOrEqual(sets.left);
      } finally {
        await closePage(page);
      }
    },
  );

  test.each([
    [1280, 800, 1100],
    [1100, 700, 1100],
    [360, 640, 360],
  ])(
    'at %i × %i the sheet covers the window and is %i px wide, centred',
    async (width, height, sheetWidth) => {
      const page = await openPage(width, height);
      try {
        await page.evaluate(() => {
          document.getElementById('menu')!.hidden = false;
        });
        expect(await box(page, '#menu')).toEqual({
          top: 0,
          left: 0,
          right: width,
          bottom: height,
          width,
          height,
        });
        const sheet = await box(page, '.sheet');
        expect(sheet.width).toBe(sheetWidth);
        expect(sheet.height).toBe(height);
        expect(sheet.left).toBeCloseTo((width - sheetWidth) / 2, 1);
        const menu = await styles(page, '#menu', [
          'z-index',
          'backdrop-filter',
          'background-color',
        ]);
        expect(menu).toEqual({
          'z-index': '10',
          'backdrop-filter': 'blur(6px)',
          'background-color': 'rgba(4, 6, 10, 0.72)',
        });
        // The open sheet lies over every control.
        for (const control of ['#menu-toggle', '#sets-toggle', '#dock', '#controls']) {
          const covered = await page.$eval(control, (el) => {
            const r = el.getBoundingClientRect();
            const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
            return document.getElementById('menu')!.contains(hit);
          });
          expect(covered, control).toBe(true);
        }
        const logo = await box(page, '#logo');
        expect(logo.width).toBe(46);
        expect(logo.height).toBeCloseTo((46 * 76) / 96, 1);
      } finally {
        await closePage(page);
      }
    },
  );

  test('the sheet pads its top and bottom by the safe-area insets', async () => {
    const page = await openPage(800, 600, { top: 24, right: 0, bottom: 30, left: 0 });
    try {
      await page.evaluate(() => {
        document.getElementById('menu')!.hidden = false;
      });
      const pad = await styles(page, '.sheet', ['padding-top', 'padding-bottom', 'padding-left']);
      expect(pad).toEqual({
        'padding-top': '36px',
        'padding-bottom': '42px',
        'padding-left': '0px',
      });
    } finally {
      await closePage(page);
    }
  });
});

describe('states', () => {
  let page: Page;
  beforeAll(async () => {
    page = await openPage(1280, 800);
    await revealControls(page);
  });
  afterAll(() => closePage(page));

  test.each([
    ['#materials-menu', 'flex'],
    ['#set-name', 'block'],
    ['#ball-info', 'block'],
    ['#timing', 'flex'],
    ['#menu', 'flex'],
    ['#musical-options', 'flex'],
    ['.panel[data-panel="sets"]', 'block'],
    ['#dock', 'flex'],
    ['#stage', 'block'],
  ])('the hidden attribute wins over the display of %s', async (selector, shown) => {
    const display = await page.$eval(selector, (el) => {
      const wasHidden = el.hasAttribute('hidden');
      el.removeAttribute('hidden');
      const visible = getComputedStyle(el).display;
      el.setAttribute('hidden', '');
      const hidden = getComputedStyle(el).display;
      if (!wasHidden) el.removeAttribute('hidden');
      return { visible, hidden };
    });
    expect(display).toEqual({ visible: shown, hidden: 'none' });
  });

  test.each([
    ['#brand', 'stage'],
    ['#controls', 'stage'],
    ['#ball-count', 'stage'],
    ['#hint', 'stage'],
    ['#ball-info', 'stage'],
    ['#sets-toggle', 'sets-toggle'],
    ['#menu-toggle', 'menu-toggle'],
    ['#set-name', 'set-name'],
    ['#mute-btn', 'mute-btn'],
  ])('a press at the centre of %s reaches %s', async (selector, expected) => {
    expect(await hitAtCentre(page, selector)).toBe(expected);
  });

  const RED = 'rgb(239, 91, 91)';
  const GREEN = 'rgb(90, 209, 164)';
  test.each([
    ['#ball-count', 'full', { color: RED, 'border-top-color': 'rgba(239, 91, 91, 0.7)' }],
    ['#mute-btn', 'active', { color: RED, 'background-color': 'rgba(38, 22, 24, 0.92)' }],
    ['#pause-btn', 'active', { color: RED, 'border-top-color': 'rgba(239, 91, 91, 0.7)' }],
    [
      '#lock-btn',
      'active',
      {
        color: 'rgb(240, 190, 90)',
        'border-top-color': 'rgba(240, 190, 90, 0.85)',
        'background-color': 'rgba(38, 32, 18, 0.92)',
      },
    ],
    [
      '#tab-sets',
      'active',
      {
        color: 'rgb(11, 13, 18)',
        'background-color': GREEN,
        'border-top-color': GREEN,
        'font-weight': '600',
      },
    ],
    [
      '#materials-menu .tool',
      'active',
      { color: GREEN, 'border-top-color': 'rgba(90, 209, 164, 0.7)' },
    ],
  ])('%s with class %s changes colour', async (selector, cls, expected) => {
    const props = Object.keys(expected);
    const before = await styles(page, selector, props);
    await page.$eval(selector, (el, c) => el.classList.add(c), cls);
    try {
      expect(await styles(page, selector, props)).toEqual(expected);
      expect(before).not.toEqual(expected);
    } finally {
      await page.$eval(selector, (el, c) => el.classList.remove(c), cls);
    }
  });

  test.each(['#menu-toggle', '#sets-toggle', '#set-name'])(
    '%s darkens while pressed',
    async (selector) => {
      const b = await box(page, selector);
      await page.mouse.move(b.left + b.width / 2, b.top + b.height / 2);
      await page.mouse.down();
      try {
        expect((await styles(page, selector, ['background-color']))['background-color']).toBe(
          'rgba(30, 36, 48, 0.95)',
        );
      } finally {
        await page.mouse.up();
        await page.mouse.move(640, 400);
      }
    },
  );

  test('while a ball is held the instrument menu lets presses through and it and the hint fade out', async () => {
    const target = '#materials-menu .tool:nth-child(3)';
    expect(await hitAtCentre(page, target)).toBe('button');
    await page.evaluate(() => document.body.classList.add('dragging'));
    try {
      expect(await hitAtCentre(page, target)).toBe('stage');
      await page.waitForFunction(
        () =>
          getComputedStyle(document.getElementById('materials-menu')!).opacity === '0' &&
          getComputedStyle(document.getElementById('hint')!).opacity === '0',
        undefined,
        { timeout: 3000 },
      );
      const menu = await styles(page, '#materials-menu', [
        'transition-property',
        'transition-duration',
      ]);
      expect(menu).toEqual({ 'transition-property': 'opacity', 'transition-duration': '0.15s' });
      const hint = await styles(page, '#hint', ['transition-property', 'transition-duration']);
      expect(hint).toEqual({ 'transition-property': 'opacity', 'transition-duration': '0.4s' });
    } finally {
      await page.evaluate(() => document.body.classList.remove('dragging'));
    }
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById('hint')!).opacity === '1',
      undefined,
      { timeout: 3000 },
    );
  });

  test('the lock dims the instrument toggle, lets presses through it and hides the open menu', async () => {
    expect(await hitAtCentre(page, '#materials-toggle')).toBe('materials-toggle');
    await page.evaluate(() => document.body.classList.add('locked'));
    try {
      expect(await hitAtCentre(page, '#materials-toggle')).toBe('stage');
      expect(await styles(page, '#materials-toggle', ['opacity'])).toEqual({ opacity: '0.4' });
      expect(await styles(page, '#materials-menu', ['display'])).toEqual({ display: 'none' });
    } finally {
      await page.evaluate(() => document.body.classList.remove('locked'));
    }
    expect(await styles(page, '#materials-menu', ['display'])).toEqual({ display: 'flex' });
  });
});

describe('a long set name', () => {
  const LONG = 'Perezvon (festive chime) with every bell of the tower ringing '.repeat(6);

  test.each([
    [1280, 800, 66],
    [360, 640, 28],
  ])('at %i × %i is cut with an ellipsis %i px from the left', async (width, height, left) => {
    const page = await openPage(width, height);
    try {
      await revealControls(page, LONG);
      const b = await box(page, '#set-name');
      expect(b.left).toBeCloseTo(left, 1);
      expect(b.height).toBe(42);
      const cut = await page.$eval('#set-name', (el) => ({
        overflowing: el.scrollWidth > el.clientWidth,
        ...Object.fromEntries(
          ['text-overflow', 'white-space', 'overflow-x'].map((p) => [
            p,
            getComputedStyle(el).getPropertyValue(p),
          ]),
        ),
      }));
      expect(cut).toEqual({
        overflowing: true,
        'text-overflow': 'ellipsis',
        'white-space': 'nowrap',
        'overflow-x': 'hidden',
      });
      // With the ellipsis the text ends before the right padding; clipped
      // text would run on through it up to the border.
      const shot = await page.screenshot({
        clip: { x: b.left, y: b.top, width: b.width, height: b.height },
      });
      const ink = await page.evaluate(
        async ({ png, w }) => {
          const img = new Image();
          img.src = `data:image/png;base64,${png}`;
          await img.decode();
          const canvas = document.createElement('canvas');
          canvas.width = img.width;
          canvas.height = img.height;
          const ctx = canvas.getContext('2d')!;
          ctx.drawImage(img, 0, 0);
          const brightest = (x0: number, x1: number) => {
            const data = ctx.getImageData(x0, 0, x1 - x0, img.height).data;
            let max = 0;
            for (let i = 0; i < data.length; i += 4)
              max = Math.max(max, data[i]!, data[i + 1]!, data[i + 2]!);
            return max;
          };
          return { text: brightest(12, 60), padding: brightest(w - 11, w - 2) };
        },
        { png: shot.toString('base64'), w: Math.round(b.width) },
      );
      expect(ink.text).toBeGreaterThan(150);
      expect(ink.padding).toBeLessThan(100);
    } finally {
      await closePage(page);
    }
  });
});
