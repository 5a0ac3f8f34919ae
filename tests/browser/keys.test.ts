// The page's keys in Chromium: every row of the key table pressed on the
// real page, the keys the page leaves to fields, modifiers and focused
// buttons, the focus ring on the stage, and what the live region says.
import { describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import type { Page } from 'playwright-core';
import { openStagePage, storedScene } from './stage-support';
import { KEY, restingBalls, type StoredBall } from './ui-page';

const site = useDevSite();

// Three balls hanging at a quarter, half and three quarters of the width;
// the middle one swings.
const THREE: StoredBall[] = restingBalls(3, 0.4).map((b, i) => ({
  ...b,
  bpm: [90, 100.4, 140][i]!,
  playing: i === 1 ? true : undefined,
}));

async function withPage(
  storage: Record<string, unknown>,
  body: (page: Page) => Promise<void>,
): Promise<void> {
  const seed = Object.fromEntries(
    Object.entries(storage).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]),
  );
  const page = await openStagePage(site, seed);
  try {
    await body(page);
  } finally {
    await page.context().close();
  }
}

interface StageState {
  selected: number | null;
  focusShown: boolean;
  paused: boolean;
  muted: boolean;
  locked: boolean;
  material: number;
  now: number;
  balls: {
    seq: number;
    x: number;
    y: number;
    pivotX: number;
    bpm: number;
    note: number | null;
    tone: number;
    sounding: boolean;
    start: number;
  }[];
}

function state(page: Page): Promise<StageState> {
  return page.evaluate(() => {
    const { stage } = (window as any).app;
    const t = stage.playback.stageTime();
    return {
      selected: stage.scene.selectedSeq,
      focusShown: stage.frames.focusShown,
      paused: stage.playback.paused,
      muted: stage.playback.audio.muted,
      locked: stage.scene.locked,
      material: stage.settings.material,
      now: t,
      balls: stage.scene.balls.map((b: any) => {
        const p = stage.frames.position(b, t);
        return {
          seq: b.seq,
          x: p.x,
          y: p.y,
          pivotX: b.music.pivot.x,
          bpm: b.music.bpm,
          note: b.music.note,
          tone: stage.scene.toneIndexOf(b),
          sounding: b.play.sounding,
          start: b.play.start,
        };
      }),
    };
  });
}

const said = (page: Page) =>
  page.$eval('#announcer', (el) => (el.textContent ?? '').replace(/\u00a0/g, ''));

const stored = (page: Page, key: string) => page.evaluate((k) => localStorage.getItem(k), key);

// The ball info's marked line, or null.
const markedLine = (page: Page) =>
  page.$eval('#ball-info', (el) => el.querySelector('.selected')?.textContent ?? null);

const frames = (page: Page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );

// Tab until the element has the focus, as a keyboard user reaches it.
async function tabTo(page: Page, id: string): Promise<void> {
  for (let i = 0; i < 60; i++) {
    await page.keyboard.press('Tab');
    if ((await page.evaluate(() => document.activeElement?.id)) === id) return;
  }
  throw new Error(`Tab never reached #${id}`);
}

async function selectSeq(page: Page, seq: number): Promise<void> {
  await page.evaluate((s) => {
    const { stage } = (window as any).app;
    stage.scene.select(stage.scene.balls.find((b: any) => b.seq === s));
  }, seq);
}

describe('the keys of the table, on the page', () => {
  test("Space pauses and resumes once per press, stored like the dock's Pause", async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await page.keyboard.press('Space');
      expect((await state(page)).paused).toBe(true);
      expect(await stored(page, KEY.paused)).toBe('1');
      expect(await page.textContent('#pause-btn')).toBe('Resume');
      expect(await said(page)).toBe('Paused');
      await page.keyboard.press('Space');
      expect((await state(page)).paused).toBe(false);
      expect(await stored(page, KEY.paused)).toBe('0');
      expect(await said(page)).toBe('Playing');
    });
  });

  test('M mutes and L locks, like their dock buttons; while locked no key changes a ball', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await page.keyboard.press('m');
      expect((await state(page)).muted).toBe(true);
      expect(await page.getAttribute('#mute-btn', 'aria-pressed')).toBe('true');
      await page.keyboard.press('M');
      expect((await state(page)).muted).toBe(false);

      await selectSeq(page, 1);
      const before = await storedScene(page);
      await page.keyboard.press('l');
      expect((await state(page)).locked).toBe(true);
      expect(await page.textContent('#lock-btn')).toBe('Unlock');
      expect(await page.getAttribute('#lock-btn', 'aria-pressed')).toBe('true');
      for (const key of ['ArrowUp', 'PageUp', 'Delete', 'n', '5']) await page.keyboard.press(key);
      expect(await said(page)).toBe('Stage locked');
      expect(await storedScene(page)).toEqual(before);
      expect((await state(page)).material).toBe(1);
      await page.keyboard.press('l');
      expect((await state(page)).locked).toBe(false);
    });
  });

  test("T taps the lead ball's tempo, outside musical mode too; a ball at rest keeps its own", async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await page.clock.install();
      await page.clock.pauseAt(Date.now() + 1000);
      for (const wait of [0, 600, 600]) {
        await page.clock.fastForward(wait);
        await page.keyboard.press('t');
      }
      // The one ball swinging is the lead; the two at rest keep their tempos.
      expect((await state(page)).balls.map((b) => b.bpm)).toEqual([90, 100, 140]);
      expect((await storedScene(page))!.map((b) => b.bpm)).toEqual([90, 100, 140]);
      expect(await said(page)).toBe('Lead ball: 100 BPM, the others in proportion');
    });
  });

  test('Left and Right select by position; the ball info marks it, the ring shows only after a key', async () => {
    // Listed out of position order: seq 1 in the middle, 2 right, 3 left.
    const scene = [0.5, 0.75, 0.25].map((x, i) => ({ ...THREE[0]!, x, seq: i + 1 }));
    await withPage({ [KEY.scene]: scene }, async (page) => {
      expect(await markedLine(page)).toBeNull();
      const ringOf = async (seq: number) => {
        await frames(page);
        const ball = (await state(page)).balls.find((b) => b.seq === seq)!;
        return lightRing(page, ball.x, ball.y);
      };
      // Nothing selected until a key or a touch.
      expect(await ringOf(3)).toBe(0);

      const picked: (number | null)[] = [];
      for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowLeft']) {
        await page.keyboard.press(key);
        picked.push((await state(page)).selected);
      }
      expect(picked).toEqual([3, 1, 2, 3, 2]);
      // Ball 2 is the second line of the ball info.
      await page.waitForFunction(() =>
        document.querySelector('#ball-info .selected')?.textContent?.startsWith(' 2 '),
      );
      expect(await said(page)).toBe('Ball 2: 90 BPM, G5, Bell');
      expect(await ringOf(2)).toBeGreaterThan(100);
      expect(await ringOf(1)).toBe(0);

      // A touch selects the ball touched and hides the ring until the next key.
      const left = (await state(page)).balls.find((b) => b.seq === 3)!;
      await page.mouse.click(left.x, left.y);
      expect((await state(page)).selected).toBe(3);
      await page.waitForTimeout(400); // the glide back after the press
      expect(await ringOf(3)).toBe(0);
      await page.keyboard.press('ArrowLeft');
      expect(await ringOf(2)).toBeGreaterThan(100);
    });
  });

  test("Up, Down and Shift step the selected ball's tempo to whole numbers, keeping its rhythm; in musical mode along the classic scale", async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await selectSeq(page, 2); // the swinging one, at 100.4 BPM
      const start = (await state(page)).balls[1]!.start;
      const tempos: number[] = [];
      for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'Shift+ArrowUp', 'Shift+ArrowDown']) {
        await page.keyboard.press(key);
        const ball = (await state(page)).balls[1]!;
        tempos.push(ball.bpm);
        // Not restarted: the ball goes on from its beat 0.
        expect(ball.start).toBe(start);
        expect(ball.sounding).toBe(true);
      }
      expect(tempos).toEqual([101, 102, 101, 111, 101]);
      expect((await storedScene(page))![1]).toMatchObject({ bpm: tempos[4], playing: true });
      expect(await said(page)).toBe('Ball 2: 101 BPM, G5, Bell');
    });
    await withPage({ [KEY.scene]: THREE, [KEY.musical]: '1' }, async (page) => {
      await selectSeq(page, 1); // 90 BPM
      for (const key of ['ArrowUp', 'ArrowUp', 'Shift+ArrowUp']) await page.keyboard.press(key);
      expect((await state(page)).balls[0]!.bpm).toBe(104);
      expect(await said(page)).toBe('Ball 1: 104 Andante, G5, Bell');
      await page.keyboard.press('ArrowDown');
      expect((await storedScene(page))![0]!.bpm).toBe(100);
    });
  });

  test('Page Up and Page Down step its tone along the scale, stored', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await selectSeq(page, 3);
      const tone = (await state(page)).balls[2]!.tone;
      await page.keyboard.press('PageUp');
      await page.keyboard.press('PageUp');
      await page.keyboard.press('PageDown');
      const ball = (await state(page)).balls[2]!;
      expect([ball.note, ball.tone]).toEqual([tone + 1, tone + 1]);
      expect((await storedScene(page))![2]!.note).toBe(tone + 1);
    });
  });

  test('Delete removes the selected ball, N adds one in the widest free space at the last tempo', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      // With none selected the first press already acts, on the lead ball
      // (the one swinging, ball 2 at the middle), and selects its neighbour.
      await page.keyboard.press('Delete');
      const after = await state(page);
      expect(after.balls.map((b) => b.seq)).toEqual([1, 3]);
      expect(after.selected).toBe(3);
      expect(await storedScene(page)).toHaveLength(2);
      expect(await page.textContent('#ball-count')).toBe('2/12');
      expect(await said(page)).toMatch(/^Ball removed; 2 on the stage\. Ball 2: 140 BPM, /);

      // Up on the resting ball 3 starts it at 141: the last tempo the user gave.
      await page.keyboard.press('ArrowUp');
      expect((await state(page)).balls[1]).toMatchObject({ bpm: 141, sounding: true });
      await page.keyboard.press('n');
      const added = (await state(page)).balls[2]!;
      // The widest free space was between the balls at a quarter and three quarters of 1280 px.
      expect(added.pivotX).toBeCloseTo(640, 6);
      expect([added.bpm, added.sounding]).toEqual([141, true]);
      expect((await state(page)).selected).toBe(added.seq);
      expect((await storedScene(page))![2]).toMatchObject({ playing: true, bpm: added.bpm });
      expect(await said(page)).toMatch(/^Ball 3 added: 141 BPM, /);
    });
  });

  test("1 … 9, 0, - and = choose the twelve instruments in the menu's order", async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      const chosen: [number, string][] = [];
      for (const key of ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=']) {
        await page.keyboard.press(key);
        chosen.push([
          (await state(page)).material,
          await page.textContent('#materials-menu .tool[aria-pressed="true"]').then(String),
        ]);
      }
      expect(chosen.map(([m]) => m)).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
      expect(chosen.map(([, name]) => name)).toEqual(
        await page.$$eval('#materials-menu .tool', (els) => els.map((el) => el.textContent)),
      );
      expect(await stored(page, KEY.material)).toBe('11');
      expect(await said(page)).toBe('Instrument for new balls: Gong');
      // The menu stays as it was.
      expect(await page.isVisible('#materials-menu')).toBe(true);
    });
  });

  test('Escape closes the sheet, then the instrument menu, then clears the selection', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await selectSeq(page, 1);
      await page.click('#menu-toggle');
      const shown = async () => ({
        sheet: await page.isVisible('#menu'),
        instruments: await page.isVisible('#materials-menu'),
        selected: (await state(page)).selected,
      });
      const steps = [await shown()];
      for (let i = 0; i < 4; i++) {
        await page.keyboard.press('Escape');
        steps.push(await shown());
      }
      expect(steps).toEqual([
        { sheet: true, instruments: true, selected: 1 },
        { sheet: false, instruments: true, selected: 1 },
        { sheet: false, instruments: false, selected: 1 },
        { sheet: false, instruments: false, selected: null },
        { sheet: false, instruments: false, selected: null },
      ]);
      expect(await said(page)).toBe('No ball selected');
      // Closed by Escape, the instrument menu stays closed at the next start.
      expect(await stored(page, KEY.materialsOpen)).toBe('0');
    });
  });

  test.each([
    ['F1', 'en'],
    ['?', 'es'],
  ])('%s opens Settings at the list of keys (%s)', async (key, lang) => {
    await withPage({ [KEY.scene]: THREE, [KEY.language]: lang }, async (page) => {
      await page.keyboard.press(key === '?' ? 'Shift+?' : key);
      expect(await page.isVisible('#menu')).toBe(true);
      expect(await page.getAttribute('#tab-settings', 'aria-selected')).toBe('true');
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('key-list');
      expect(await page.isVisible('#key-list')).toBe(true);
      const rows = await page.$$eval('#keys-table tr', (trs) =>
        trs.map((tr) => [tr.querySelector('th')!.textContent, tr.querySelector('td')!.textContent]),
      );
      expect(rows).toHaveLength(15);
      expect(rows.map(([k]) => k)).toEqual(
        lang === 'en'
          ? [
              'Space',
              'M',
              'L',
              'T',
              'P',
              'Up / Down',
              'Left / Right',
              'Page Up / Page Down',
              'End / Home',
              'Delete',
              'N',
              '1 … 9, 0, -, =',
              'Ctrl+Z',
              'Escape',
              'F1 or ?',
            ]
          : [
              'Espacio',
              'M',
              'L',
              'T',
              'P',
              'Arriba / Abajo',
              'Izquierda / Derecha',
              'Re Pág / Av Pág',
              'Fin / Inicio',
              'Supr',
              'N',
              '1 … 9, 0, -, =',
              'Ctrl+Z',
              'Esc',
              'F1 o ?',
            ],
      );
      expect(rows[0]![1]).toBe(lang === 'en' ? 'Pause or resume' : 'Pausa o reanudar');
      expect(await page.textContent('#keys-title')).toBe(lang === 'en' ? 'Keys' : 'Teclas');
    });
  });
});

describe('bringing back what was deleted', () => {
  test('Ctrl+Z brings back a ball removed by key; the notice offers it until it goes', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await selectSeq(page, 2); // the swinging one, at 100.4 BPM
      const before = (await state(page)).balls[1]!;
      await page.keyboard.press('Delete');
      expect(await page.isVisible('#undo-notice')).toBe(true);
      expect(await page.textContent('#undo-text')).toBe('Ball deleted');
      expect(await page.textContent('#undo-btn')).toBe('Undo');
      await page.keyboard.press('Control+z');
      const back = (await state(page)).balls;
      expect(back).toHaveLength(3);
      expect(back[1]).toMatchObject({
        pivotX: before.pivotX,
        bpm: before.bpm,
        tone: before.tone,
        sounding: true,
      });
      expect(await said(page)).toBe('Ball 2 back: 100.4 BPM, G5, Bell');
      expect(await page.isVisible('#undo-notice')).toBe(false);
      expect(await storedScene(page)).toHaveLength(3);
      // Nothing more to bring back.
      await page.keyboard.press('Control+z');
      expect(await said(page)).toBe('Nothing to undo');
    });
  });

  test.each([
    ['Ctrl+Z', 'en', 'Scene cleared', 'Scene back: 3 on the stage'],
    ["the notice's Undo", 'es', 'Escena vaciada', 'Escena recuperada: 3 en el escenario'],
  ])(
    'Clear scene from the keyboard, then %s brings every ball back as it was (%s)',
    async (how, lang, notice, back) => {
      await withPage({ [KEY.scene]: THREE, [KEY.language]: lang }, async (page) => {
        const withoutSeq = (list: any[] | null) =>
          (list ?? []).map(({ seq: _seq, ...rest }: any) => rest);
        const before = withoutSeq(await storedScene(page));
        const cards = () => page.$$eval('#scene-grid .card', (els) => els.length);
        await page.click('#menu-toggle');
        const cardsBefore = await cards();
        // Keyboard focus on the button, pressed with Enter.
        await tabTo(page, 'scene-clear');
        await page.keyboard.press('Enter');
        expect((await state(page)).balls).toHaveLength(0);
        expect(await storedScene(page)).toEqual([]);
        expect(await page.textContent('#undo-text')).toBe(notice);
        expect(await said(page)).toBe(notice);
        if (how === 'Ctrl+Z') await page.keyboard.press('Control+z');
        else await page.click('#undo-btn');
        const balls = (await state(page)).balls;
        expect(balls.map((b) => [b.bpm, b.sounding])).toEqual([
          [90, false],
          [100.4, true],
          [140, false],
        ]);
        expect(withoutSeq(await storedScene(page))).toEqual(before);
        expect(await said(page)).toBe(back);
        expect(await cards()).toBe(cardsBefore);
        expect(await page.isVisible('#undo-notice')).toBe(false);
      });
    },
  );

  test("the notice's Undo brings back a deleted scheme, in Spanish", async () => {
    await withPage({ [KEY.scene]: THREE, [KEY.language]: 'es' }, async (page) => {
      await page.click('#menu-toggle');
      await page.click('#tab-schemes');
      await page.fill('#config-name', 'Tres');
      await page.click('#config-save');
      const saved = await stored(page, KEY.schemes);
      await page.click('#config-grid .remove');
      expect(await page.textContent('#undo-text')).toBe('Esquema «Tres» borrado');
      expect(await said(page)).toBe('Esquema «Tres» borrado');
      await page.click('#undo-btn');
      expect(await stored(page, KEY.schemes)).toBe(saved);
      expect(
        await page.$$eval('#config-grid .card-title', (els) => els.map((e) => e.textContent)),
      ).toEqual(['Tres']);
      expect(await said(page)).toBe('Esquema «Tres» recuperado');
      expect(await page.isVisible('#undo-notice')).toBe(false);
    });
  });
});

describe('keys the page leaves alone', () => {
  test('typing in a text or number field, and keys with Ctrl, Alt or Super, change nothing', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await selectSeq(page, 1);
      const before = await state(page);
      const scene = await storedScene(page);

      // The scheme name takes the letters, Space and Delete.
      await page.click('#menu-toggle');
      await page.click('#tab-schemes');
      await page.click('#config-name');
      await page.keyboard.type('m l t n 1 ?');
      await page.keyboard.press('Home');
      await page.keyboard.press('Delete');
      expect(await page.inputValue('#config-name')).toBe(' l t n 1 ?');
      // A number field keeps its own Up and Down: a favourite tempo steps.
      await page.click('#tab-tempos');
      await page.click('#tempo-grid .tempo-card:first-child input');
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('PageUp');
      expect(await page.inputValue('#tempo-grid .tempo-card:first-child input')).toBe('21');
      // Escape still closes the sheet, as from anywhere in a dialog.
      await page.keyboard.press('Escape');
      expect(await page.isVisible('#menu')).toBe(false);

      for (const held of ['Control', 'Alt', 'Meta']) {
        for (const key of ['m', 'l', 'n', 'ArrowUp', 'Delete', '3', 'Space']) {
          await page.keyboard.press(`${held}+${key}`);
        }
      }
      const after = await state(page);
      expect([after.paused, after.muted, after.locked, after.material]).toEqual([
        false,
        false,
        false,
        1,
      ]);
      expect(after.balls.map((b) => b.bpm)).toEqual(before.balls.map((b) => b.bpm));
      expect(await storedScene(page)).toEqual(scene);
    });
  });

  test('Space and Enter press a button focused by keyboard; a button focused by a click leaves Space to Pause', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      const focusByTab = async (id: string) => {
        for (let i = 0; i < 40; i++) {
          await page.keyboard.press('Tab');
          if ((await page.evaluate(() => document.activeElement?.id)) === id) return;
        }
        throw new Error(`Tab never reached #${id}`);
      };
      await focusByTab('mute-btn');
      expect(await page.$eval('#mute-btn', (el) => getComputedStyle(el).outlineStyle)).toBe(
        'solid',
      );
      await page.keyboard.press('Space');
      expect([(await state(page)).muted, (await state(page)).paused]).toEqual([true, false]);
      await page.keyboard.press('Enter');
      expect([(await state(page)).muted, (await state(page)).paused]).toEqual([false, false]);
      // The letters still act with a button focused.
      await page.keyboard.press('l');
      expect((await state(page)).locked).toBe(true);
      await page.keyboard.press('l');

      // The chord button, clicked: the focus is its, but not the keyboard's.
      await page.click('#voicing-btn');
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('voicing-btn');
      await page.keyboard.press('Space');
      expect((await state(page)).paused).toBe(true);
      expect(await page.textContent('#voicing-btn')).toBe('New balls: Octave');
    });
  });
});

describe('focus after a menu or pop-up, as in a desktop app', () => {
  // What the user did with the pointer before pressing Space: each leaves
  // the focus somewhere Space used to press (the ≡ button opened the sheet
  // again, a tab or a menu entry took it).
  const BEFORE: [string, (page: Page) => Promise<void>][] = [
    [
      'the ≡ button, then Escape',
      async (page) => {
        await page.click('#menu-toggle');
        await page.keyboard.press('Escape');
      },
    ],
    [
      "a tab, then the sheet's close button",
      async (page) => {
        await page.click('#menu-toggle');
        await page.click('#tab-settings');
        await page.click('#menu-close');
      },
    ],
    [
      'the sets button, then Escape from the keyboard-focused tab list',
      async (page) => {
        await page.click('#sets-toggle');
        await page.keyboard.press('ArrowRight');
        await page.keyboard.press('Escape');
      },
    ],
    [
      'an instrument in the instrument menu',
      async (page) => {
        await page.click('#materials-menu button:nth-child(3)');
      },
    ],
  ];

  test.each(BEFORE)('after %s Space pauses, never opens the sheet', async (_, before) => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await before(page);
      expect(await page.isVisible('#menu')).toBe(false);
      await page.keyboard.press('Space');
      expect(await page.isVisible('#menu')).toBe(false);
      expect((await state(page)).paused).toBe(true);
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('stage');
      // No ring round the whole stage: it draws its own.
      expect(await page.$eval('#stage', (el) => getComputedStyle(el).outlineStyle)).toBe('none');
      await page.keyboard.press('Space');
      expect((await state(page)).paused).toBe(false);
      expect(await stored(page, KEY.paused)).toBe('0');
    });
  });

  test('Enter presses a button only while the keyboard is on it; the key after a click takes the focus to the stage', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await page.click('#mute-btn');
      await page.click('#mute-btn');
      expect((await state(page)).muted).toBe(false);
      await page.keyboard.press('Enter');
      expect((await state(page)).muted).toBe(false);
      // A key the stage takes moves the focus off the clicked button.
      await page.keyboard.press('ArrowRight');
      expect(await page.evaluate(() => document.activeElement?.id)).toBe('stage');
      // Tab brings the keyboard's focus back, and then Enter presses.
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press('Tab');
        if ((await page.evaluate(() => document.activeElement?.id)) === 'mute-btn') break;
      }
      await page.keyboard.press('Enter');
      expect((await state(page)).muted).toBe(true);
    });
  });
});

describe('selecting and dragging', () => {
  const selected = (page: Page) => page.evaluate(() => String(document.getSelection() ?? ''));

  test('Ctrl+A and a pointer sweep select nothing outside fields; inside a field they select its text', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      await page.keyboard.press('Control+a');
      expect(await selected(page)).toBe('');
      // A sweep across the dock's buttons and the hint.
      const dock = (await page.locator('#lock-btn').boundingBox())!;
      await page.mouse.move(dock.x - 40, dock.y + dock.height / 2);
      await page.mouse.down();
      await page.mouse.move(dock.x + 400, dock.y + dock.height / 2, { steps: 8 });
      await page.mouse.up();
      expect(await selected(page)).toBe('');

      await page.click('#menu-toggle');
      await page.click('#tab-schemes');
      await page.fill('#config-name', 'Morning scales');
      await page.click('#config-name');
      await page.keyboard.press('Control+a');
      expect(
        await page.$eval('#config-name', (el) => [
          (el as HTMLInputElement).selectionStart,
          (el as HTMLInputElement).selectionEnd,
        ]),
      ).toEqual([0, 'Morning scales'.length]);
      // Still nothing of the page's own text.
      await page.click('#tab-settings');
      await page.keyboard.press('Control+a');
      expect(await selected(page)).toBe('');
    });
  });

  test('the wordmark and the icons cannot be dragged off', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      const dragged = await page.evaluate(() => {
        const out: boolean[] = [];
        for (const el of document.querySelectorAll('svg, img, a, button')) {
          const event = new DragEvent('dragstart', { bubbles: true, cancelable: true });
          el.dispatchEvent(event);
          out.push(!event.defaultPrevented);
        }
        return out.filter(Boolean).length;
      });
      expect(dragged).toBe(0);
    });
  });
});

describe('the live region', () => {
  test('says a ball added or removed by pointer, and stays quiet while the balls swing', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      // Everything the region is told from here on.
      await page.evaluate(() => {
        const w = window as any;
        w.spoken = [];
        new MutationObserver(() =>
          w.spoken.push(document.getElementById('announcer')!.textContent),
        ).observe(document.getElementById('announcer')!, {
          childList: true,
          characterData: true,
          subtree: true,
        });
      });
      // Two seconds of a ball swinging at 100 BPM, some three beats.
      await page.waitForTimeout(2000);
      expect(await page.evaluate(() => (window as any).spoken)).toEqual([]);

      // A press on empty space high on the stage makes a ball.
      await page.mouse.click(1180, 100);
      await page.waitForFunction(() => (window as any).app.stage.scene.balls.length === 4);
      expect(await said(page)).toMatch(/^Ball 4 added: no tempo, [A-G]\d, Bell$/);
      expect(await page.getAttribute('#announcer', 'aria-live')).toBe('polite');
    });
  });
});

// How many light pixels of the focus ring lie around (x, y): the ring's
// light line runs 42 to 44 px from a ball's centre at this window size
// (radius 36, 7 px off the body).
async function lightRing(page: Page, x: number, y: number): Promise<number> {
  return page.evaluate(
    ({ x, y }) => {
      const canvas = document.getElementById('stage') as HTMLCanvasElement;
      const scale = canvas.width / canvas.clientWidth;
      const probe = document.createElement('canvas');
      probe.width = canvas.width;
      probe.height = canvas.height;
      const ctx = probe.getContext('2d')!;
      ctx.drawImage(canvas, 0, 0);
      let light = 0;
      for (let a = 0; a < 360; a += 1) {
        for (const r of [42.5, 43, 43.5]) {
          const px = Math.round((x + r * Math.cos((a * Math.PI) / 180)) * scale);
          const py = Math.round((y + r * Math.sin((a * Math.PI) / 180)) * scale);
          const [red, green, blue] = ctx.getImageData(px, py, 1, 1).data;
          if (red! > 190 && green! > 190 && blue! > 190) light++;
        }
      }
      return light;
    },
    { x, y },
  );
}

describe('other keyboards and held keys', () => {
  // The digit row of a French AZERTY keyboard, unshifted, in its places.
  const AZERTY_ROW: [string, string][] = [
    ['&', 'Digit1'],
    ['é', 'Digit2'],
    ['"', 'Digit3'],
    ["'", 'Digit4'],
    ['(', 'Digit5'],
    ['-', 'Digit6'],
    ['è', 'Digit7'],
    ['_', 'Digit8'],
    ['ç', 'Digit9'],
    ['à', 'Digit0'],
    [')', 'Minus'],
    ['=', 'Equal'],
  ];

  // What a key of another layout sends: its own `key`, the place's `code`.
  const typeOn = (page: Page, key: string, code: string) =>
    page.evaluate(
      ([key, code]) => {
        for (const type of ['keydown', 'keyup']) {
          document.body.dispatchEvent(
            new KeyboardEvent(type, { key, code, bubbles: true, cancelable: true }),
          );
        }
      },
      [key, code] as const,
    );

  test('on AZERTY the digit row chooses the twelve instruments by place; without Latin letters the letters act by place', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      const chosen: number[] = [];
      for (const [key, code] of AZERTY_ROW) {
        await typeOn(page, key, code);
        chosen.push((await state(page)).material);
      }
      expect(chosen).toEqual([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
      // A Russian layout: ь sits on M, д on L.
      await typeOn(page, 'ь', 'KeyM');
      await typeOn(page, 'д', 'KeyL');
      expect([(await state(page)).muted, (await state(page)).locked]).toEqual([true, true]);
    });
  });

  // Counts what the live region is given from now on.
  const watchSaid = (page: Page) =>
    page.evaluate(() => {
      const w = window as any;
      w.saidCount = 0;
      new MutationObserver(() => w.saidCount++).observe(document.getElementById('announcer')!, {
        childList: true,
        characterData: true,
        subtree: true,
      });
    });
  const saidCount = (page: Page) => page.evaluate(() => (window as any).saidCount as number);

  test.each([
    // From the stored 100.4 the first step goes to 101, then whole steps.
    { key: 'ArrowUp', field: 'bpm', by: 6 - 0.4 },
    { key: 'PageDown', field: 'tone', by: -6 },
  ] as const)(
    'held $key steps on every repeat, but stores the scene and speaks once, when let go',
    async ({ key, field, by }) => {
      await withPage({ [KEY.scene]: THREE }, async (page) => {
        await selectSeq(page, 2);
        const before = (await state(page)).balls[1]![field];
        const storedBefore = await storedScene(page);
        await watchSaid(page);
        // The press and five repeats.
        for (let i = 0; i < 6; i++) await page.keyboard.down(key);
        await frames(page);
        expect((await state(page)).balls[1]![field]).toBeCloseTo(before + by, 9);
        expect(await storedScene(page)).toEqual(storedBefore);
        expect(await saidCount(page)).toBe(0);

        await page.keyboard.up(key);
        await frames(page);
        expect(await saidCount(page)).toBe(1);
        expect(await said(page)).toMatch(/^Ball 2: /);
        const stored = (await storedScene(page))![1]!;
        if (field === 'bpm') expect(stored.bpm).toBeCloseTo(before + by, 9);
        else expect(stored.note).toBe(before + by);
      });
    },
  );

  test('held Space pauses once, also with a button focused by a click, and presses a keyboard-focused button once', async () => {
    await withPage({ [KEY.scene]: THREE }, async (page) => {
      // Focused by a click, the chord button leaves Space to Pause.
      await page.click('#voicing-btn');
      for (let i = 0; i < 6; i++) await page.keyboard.down('Space');
      await page.keyboard.up('Space');
      await frames(page);
      expect((await state(page)).paused).toBe(true);
      expect(await page.textContent('#voicing-btn')).toBe('New balls: Octave');
      expect(await stored(page, KEY.paused)).toBe('1');

      // Focused by the keyboard, Mute is pressed once by a held Space.
      for (let i = 0; i < 40; i++) {
        await page.keyboard.press('Tab');
        if ((await page.evaluate(() => document.activeElement?.id)) === 'mute-btn') break;
      }
      for (let i = 0; i < 6; i++) await page.keyboard.down('Space');
      await page.keyboard.up('Space');
      await frames(page);
      expect([(await state(page)).muted, (await state(page)).paused]).toEqual([true, true]);
    });
  });
});
