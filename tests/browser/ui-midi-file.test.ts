// Export MIDI… on the built page, with a stand-in for the desktop host that
// keeps what the page asks: the bytes handed over are read back by a MIDI
// reader we did not write, and must be the file the export module makes of
// the same scene.
import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import { parseMidi } from 'midi-file';
import type { Page } from 'playwright-core';
import { midiExport } from '../../web/export/midi-export';
import { loadCoreForTests } from '../support/stage-fixture';
import { useBuiltSite } from '../support/suite';
import { closeUi, isHidden, KEY, openUi, texts } from './ui-page';

const site = useBuiltSite();
let page: Page | undefined;
beforeAll(loadCoreForTests);
afterEach(() => closeUi(page));

const host = () => {
  const asked: unknown[] = [];
  (window as any).hostAsked = asked;
  (window as any).webkit = {
    messageHandlers: { zendula: { postMessage: (m: unknown) => asked.push(m) } },
  };
};

// Three against two, a chord on the lead and a cowbell at its own entry.
const SCENE = [
  { x: 0.3, length: 0.5, material: 8, note: 10, voicing: 3, bpm: 80, seq: 1 },
  { x: 0.5, length: 0.4, material: 5, note: 15, bpm: 120, seq: 2 },
  { x: 0.7, length: 0.3, material: 9, note: 12, offset: 0.25, bpm: 100, seq: 3 },
];

interface Asked {
  type: string;
  id: number;
  content: string;
  encoding?: string;
  suggestedName?: string;
  filterPattern?: string;
}

async function lastAsked(p: Page): Promise<Asked> {
  await p.waitForFunction(() => (window as any).hostAsked.some((m: any) => m.type !== 'idle'));
  return p.evaluate(() => {
    const files = (window as any).hostAsked.filter((m: any) => m.type !== 'idle');
    (window as any).hostAsked.length = 0;
    return files.at(-1);
  });
}

async function openScene(p: Page): Promise<void> {
  await p.click('#menu-toggle');
  await p.click('#tab-scene');
}

describe('Export MIDI…', () => {
  test('without a desktop host there is no file dialog to offer', async () => {
    page = await openUi(site, { [KEY.scene]: SCENE });
    await openScene(page);
    expect(await isHidden(page, '#scene-midi')).toBe(true);
  });

  test('the scene goes to the host as the bytes of its MIDI file, and the saving is told', async () => {
    page = await openUi(
      site,
      { [KEY.scene]: SCENE, [KEY.musical]: '1', [KEY.measure]: '3' },
      undefined,
      [host],
    );
    await openScene(page);
    expect(await texts(page, '#midi-bars-label, #scene-midi-export')).toEqual([
      'Bars',
      'Export MIDI…',
    ]);
    await page.fill('#midi-bars', '6');
    await page.click('#scene-midi-export');
    const save = await lastAsked(page);
    expect(save).toMatchObject({
      type: 'file-save',
      encoding: 'base64',
      suggestedName: 'zendula.mid',
      filterPattern: '*.mid',
    });
    const bytes = Uint8Array.from(Buffer.from(save.content, 'base64'));
    // Nothing in the stage's window changes these balls' tones (each has
    // its own), so the file is the one the module makes of the scene.
    const expected = midiExport({
      scene: SCENE,
      bars: 6,
      measure: 3,
      countInBars: 0,
      practice: false,
    });
    expect(Buffer.from(bytes).equals(Buffer.from(expected))).toBe(true);
    const midi = parseMidi(bytes);
    expect(midi.header.format).toBe(1);
    expect(midi.tracks).toHaveLength(SCENE.length + 1);
    const notes = midi.tracks.slice(1).map((t) => t.filter((e) => e.type === 'noteOn'));
    // 6 bars of 3 at 80 BPM: 18 lead beats of a three-note chord, 27 and
    // (from a quarter beat in) 23 of the others in the same 13.5 s.
    expect(notes.map((n) => n.length)).toEqual([18 * 3, 27, 23]);
    expect(notes[2]!.every((e) => e.type === 'noteOn' && e.channel === 9)).toBe(true);

    await page.evaluate((id) => {
      const detail = { id, outcome: 'saved', path: '/home/ana/zendula.mid' };
      window.dispatchEvent(new CustomEvent('zendula-file', { detail }));
    }, save.id);
    await page.waitForFunction(
      () => document.querySelector('#scene-midi-status')!.textContent !== '',
    );
    expect(await page.textContent('#scene-midi-status')).toBe(
      'MIDI file of 6 bars saved to /home/ana/zendula.mid',
    );
  });

  test('in Spanish', async () => {
    page = await openUi(site, { [KEY.scene]: SCENE, [KEY.language]: 'es' }, undefined, [host]);
    await openScene(page);
    expect(await texts(page, '#midi-bars-label, #scene-midi-export')).toEqual([
      'Compases',
      'Exportar MIDI…',
    ]);
  });
});
