// What listening does when the microphone fails, on the real page: no
// microphone, access refused, the device gone mid-session, a capture that
// stalls. Each time listening stops, the switch turns off and says why in
// both languages, and nothing else changes: the balls swing on, unpaused,
// their beats where they were.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { KEYS } from '../../web/storage/stored';
import {
  FAKE_MICROPHONE,
  listenState,
  liveTracks,
  setSwitch,
  shown,
  storedListen,
  useListenSite,
  waitForState,
} from './listen-support';

// What the stage is before and after: the balls, their tempos, the pause,
// and the times of two beats to come of every ball (on the audio clock,
// so a beat that moved by a sample shows).
async function stageNow(page: Page) {
  return page.evaluate(() => {
    const { scene, playback } = (window as any).app;
    return {
      paused: playback.paused,
      balls: scene.balls.map((b: any) => {
        const s = b.play.schedule;
        return { seq: b.seq, bpm: b.music.bpm, beats: [100, 101].map((k) => s.beat_time(k)) };
      }),
    };
  });
}

// The status line says why, the mark is gone, the switch is off and kept
// off, the microphone is closed, and the stage is as it was.
async function expectStopped(page: Page, why: string, words: RegExp, before: unknown) {
  await waitForState(page, 'failed');
  expect(await listenState(page)).toEqual({ kind: 'failed', why });
  expect(await page.textContent('#listen-status')).toMatch(words);
  // Under the switch, in the Practice tab, whether or not the menu is open.
  expect(await page.$eval('#listen-status', (el) => (el as HTMLElement).hidden)).toBe(false);
  expect(await shown(page, 'listen-mark')).toBe(false);
  expect(await page.isChecked('#listen-on')).toBe(false);
  expect(await storedListen(page)).toEqual({ on: false, roundTripMs: null, engineMs: null });
  expect(await liveTracks(page)).toBe(0);
  expect(await stageNow(page)).toEqual(before);
}

describe('with no microphone to be had', () => {
  // Granted without asking, but Chromium is given no device of its own.
  const site = useListenSite(['--use-fake-ui-for-media-stream']);

  test('switched on: no microphone, said so in English and in Spanish; the stage plays on', async () => {
    const page = await site.open();
    const before = await stageNow(page);
    await setSwitch(page, true);
    await expectStopped(page, 'no-microphone', /^No microphone was found/, before);
    await page.click('#tab-settings');
    await page.selectOption('#lang-select', 'es');
    expect(await page.textContent('#listen-status')).toBe(
      'No se encontró ningún micrófono, así que se dejó de escuchar.',
    );
  });
});

describe('with the microphone refused', () => {
  // A real device, but every request is answered no.
  const site = useListenSite(['--use-fake-device-for-media-stream', '--deny-permission-prompts']);

  test('stored on: refused at start, said so; switched on again, asked again', async () => {
    const page = await site.open({ [KEYS.listen]: '{"on":true,"roundTripMs":null}' });
    await expectStopped(page, 'refused', /^The microphone was refused/, await stageNow(page));
    await setSwitch(page, true);
    await waitForState(page, 'failed');
    expect(await page.evaluate(() => (window as any).mediaAsks.length)).toBe(2);
  });
});

describe('with a microphone that goes wrong mid-session', () => {
  const site = useListenSite(FAKE_MICROPHONE);

  // The browser's own events for a device unplugged (its track ends) and
  // one that delivers nothing (its track muted, here for longer than the
  // stall allows), given to the track
  // the page holds.
  test.each([
    ['removed', 'ended', /^The microphone went away/],
    ['stalled', 'mute', /^The microphone stopped giving sound/],
  ])('%s: listening stops and says so; the stage plays on', async (why, event, words) => {
    const page = await site.open({ [KEYS.listen]: '{"on":true,"roundTripMs":null}' });
    await waitForState(page, 'open');
    const before = await stageNow(page);
    await page.evaluate((type) => {
      for (const t of (window as any).mediaTracks) t.dispatchEvent(new Event(type));
    }, event);
    await expectStopped(page, why, words, before);
  });
});
