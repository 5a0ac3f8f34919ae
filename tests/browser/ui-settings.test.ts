// The Settings tab on the built page: tap tempo, always show tempo and
// vibrate on accent, each checked on the stage it changes and in storage.
import { afterEach, describe, expect, test } from 'vitest';
import { useBuiltSite } from '../support/suite';
import type { Page } from 'playwright-core';
import {
  closeUi,
  KEY,
  openUi,
  PROBES,
  reload,
  restingBalls,
  stored,
  storedScene,
  textsOfOneFrame,
  type StoredBall,
} from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
afterEach(() => closeUi(page));

async function openSettings(p: Page): Promise<void> {
  await p.click('#menu-toggle');
  await p.click('#tab-settings');
}

function isChecked(p: Page, selector: string): Promise<boolean> {
  return p.$eval(selector, (el) => (el as HTMLInputElement).checked);
}

// Three balls of different tempos and instruments, the first two swinging.
const THREE_BALLS: StoredBall[] = restingBalls(3).map((ball, i) => ({
  ...ball,
  material: [1, 5, 11][i]!,
  bpm: [72, 100.4, 240][i]!,
  playing: i < 2 ? true : undefined,
}));

describe('tap tempo', () => {
  test('the third tap gives the lead ball the tempo of the taps and the other swinging ball its ratio; a pause of 2.5 s starts anew', async () => {
    page = await openUi(site, { [KEY.scene]: THREE_BALLS, [KEY.musical]: '1' });
    await openSettings(page);
    // The page's clock is ours from here, so the taps fall on exact times.
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 1000);
    const tempos = async () => (await storedScene(page!))!.map((b) => [b.bpm, b.playing]);
    const before = await tempos();
    const tapAfter = async (ms: number) => {
      await page!.clock.fastForward(ms);
      await page!.click('#tap-tempo');
    };

    await tapAfter(0);
    await tapAfter(500);
    expect(await tempos()).toEqual(before);
    await tapAfter(500);
    // The lead (the first started) at 72 goes to 120; the other swinging
    // ball keeps its ratio to it; the ball at rest keeps its tempo.
    const ratio = 100.4 / 72;
    expect(await tempos()).toEqual([
      [120, true],
      [expect.closeTo(120 * ratio, 9), true],
      [240, undefined],
    ]);

    // Taps 1300 ms apart: the first has left the window by the third, so
    // nothing changes; a fourth 500 ms later gives the mean of 1300 and
    // 500 ms, 67 BPM, which the musical mode snaps to 66.
    await tapAfter(2600);
    await tapAfter(1300);
    await tapAfter(1300);
    expect((await tempos()).map(([bpm]) => bpm)).toEqual([
      120,
      expect.closeTo(120 * ratio, 9),
      240,
    ]);
    await tapAfter(500);
    expect(await tempos()).toEqual([
      [66, true],
      [expect.closeTo(66 * ratio, 9), true],
      [240, undefined],
    ]);
  });
});

// What the tempo bubbles of one frame show: the crotchet, the tempo, and
// the instrument with the note below.
async function bubbles(p: Page): Promise<string[]> {
  const drawn = await textsOfOneFrame(p);
  return drawn
    .flatMap((text, i) => (text === '\u2669' ? [`${drawn[i + 1]} ${drawn[i + 2]}`] : []))
    .sort();
}

describe('always show tempo and tone', () => {
  test('puts a tempo bubble beside every ball, and is stored', async () => {
    page = await openUi(site, { [KEY.scene]: THREE_BALLS }, undefined, [PROBES.drawnTexts]);
    expect(await bubbles(page)).toEqual([]);
    await openSettings(page);
    expect(await isChecked(page, '#show-tempo')).toBe(false);

    // The silent ball too; a tempo stored with a fraction shows its tenth.
    const all = ['100.4 Organ \u00b7 G3', '240 Gong \u00b7 G3', '72 Bell \u00b7 G3'];
    await page.check('#show-tempo');
    expect(await stored(page, KEY.showTempo)).toBe('1');
    expect(await bubbles(page)).toEqual(all);

    await reload(page);
    expect(await bubbles(page)).toEqual(all);
    await openSettings(page);
    expect(await isChecked(page, '#show-tempo')).toBe(true);
    await page.uncheck('#show-tempo');
    expect(await stored(page, KEY.showTempo)).toBe('0');
    expect(await bubbles(page)).toEqual([]);
  });
});

interface Vibration {
  at: number;
  pattern: unknown;
}

// The vibrations the page asks for while `ms` pass.
async function vibrationsDuring(p: Page, ms: number): Promise<Vibration[]> {
  const from = await p.evaluate(() => (window as any).vibrations.length as number);
  await p.waitForTimeout(ms);
  return p.evaluate((n) => (window as any).vibrations.slice(n) as Vibration[], from);
}

describe('vibrate on accent', () => {
  // One ball at 150 BPM: a beat every 400 ms, an accent every 1600 ms. A
  // vibration comes with the first frame inside the accent's beat, so it
  // can be late by a stalled frame; half a beat of slack tells such a frame
  // from a vibration on the wrong beat even on a busy machine.
  const BEAT_MS = 400;
  const ACCENT_MS = 4 * BEAT_MS;
  // Long enough for at least two accents.
  const LISTEN_MS = 2 * ACCENT_MS + BEAT_MS;
  const BALL = restingBalls(1, 0.5, { bpm: 150, playing: true });

  // Each vibration lasts 12 ms and falls on an accent: the gaps between
  // them are whole bars of four beats (a late frame may skip an accent,
  // never add a beat).
  function expectAccentsOnly(vibrations: Vibration[]): void {
    expect(vibrations.length).toBeGreaterThanOrEqual(2);
    for (const v of vibrations) expect(v.pattern).toBe(12);
    for (let i = 1; i < vibrations.length; i++) {
      const gap = vibrations[i]!.at - vibrations[i - 1]!.at;
      const bars = Math.round(gap / ACCENT_MS);
      expect(bars, `gap of ${gap.toFixed(0)} ms`).toBeGreaterThanOrEqual(1);
      expect(Math.abs(gap - bars * ACCENT_MS), `gap of ${gap.toFixed(0)} ms`).toBeLessThan(
        BEAT_MS / 2,
      );
    }
  }

  test.each([
    ['nothing stored', null],
    ['off stored', '0'],
  ])(
    'a web view that cannot vibrate hides the setting and keeps what was stored (%s)',
    async (_, seeded) => {
      const noVibrator = () => {
        delete (Navigator.prototype as { vibrate?: unknown }).vibrate;
      };
      const seed =
        seeded === null ? { [KEY.scene]: BALL } : { [KEY.scene]: BALL, [KEY.haptics]: seeded };
      page = await openUi(site, seed, undefined, [noVibrator]);
      await openSettings(page);
      expect(await page.isVisible('#haptics')).toBe(false);
      expect(await page.isVisible('#show-tempo')).toBe(true);
      await page.click('#show-tempo');
      expect(await stored(page, KEY.haptics)).toBe(seeded);
    },
  );

  test('vibrates 12 ms on every fourth beat while on, never while off, and is stored', async () => {
    page = await openUi(site, { [KEY.scene]: BALL }, undefined, [PROBES.vibrations]);
    // On by default.
    expectAccentsOnly(await vibrationsDuring(page, LISTEN_MS));

    await openSettings(page);
    expect(await isChecked(page, '#haptics')).toBe(true);
    await page.uncheck('#haptics');
    expect(await stored(page, KEY.haptics)).toBe('0');
    expect(await vibrationsDuring(page, LISTEN_MS)).toEqual([]);

    await reload(page);
    expect(await vibrationsDuring(page, LISTEN_MS)).toEqual([]);
    await openSettings(page);
    expect(await isChecked(page, '#haptics')).toBe(false);
    await page.check('#haptics');
    expect(await stored(page, KEY.haptics)).toBe('1');
    expectAccentsOnly(await vibrationsDuring(page, LISTEN_MS));
  });
});
