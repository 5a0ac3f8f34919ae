import { parseMidi } from 'midi-file';
import { afterEach, beforeAll, describe, expect, test } from 'vitest';
import {
  defaultSettings,
  loadCoreForTests,
  makeStage,
  place,
} from '../../tests/support/stage-fixture';
import { midiExport } from '../export/midi-export';
import { Practice } from '../playback/practice';
import { scheduleMeasure } from '../stage/settings';
import { saveCountIn } from '../storage';
import { setLanguage } from '../texts/i18n';
import type { FileReply, HostFiles, SaveRequest } from './host-files';
import { makeMenuInterface } from './menu-interface';
import { exportMidiFile } from './midi-file-controls';

beforeAll(loadCoreForTests);
afterEach(() => setLanguage('en'));

// A host that answers every save with `reply` and keeps what it was handed.
function fakeHost(reply: Partial<FileReply> = { outcome: 'saved', path: '/home/ana/a.mid' }) {
  const asked: Omit<SaveRequest, 'type' | 'id'>[] = [];
  const files: HostFiles = {
    save: (request) => {
      asked.push(request);
      return Promise.resolve({ id: 1, ...reply } as FileReply);
    },
    open: () => Promise.reject(new Error('not asked')),
  };
  return { files, asked };
}

const bytesOf = (base64: string): Uint8Array =>
  Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));

// The live stage as the Scene tab hands it over: the lead it plays, the
// measure, the count-in chosen and the tempos practice trains from.
function liveScene() {
  const settings = { ...defaultSettings(), musical: true, measure: 3 };
  const t = makeStage(1280, 720, settings);
  saveCountIn({ bars: 1 });
  const practice = new Practice(t.scene, t.playback, {
    startTimer: false,
    measure: () => scheduleMeasure(settings),
  });
  const first = place(t, 300, 300);
  const second = place(t, 900, 200, { material: 9 });
  t.scene.edit(first, { bpm: 92 });
  t.scene.edit(second, { bpm: 120 });
  t.playback.start(second);
  t.playback.start(first);
  practice.setTrainer({ on: true, from: 60, to: 80, step: 5, bars: 1, mode: 'step' });
  const menu = makeMenuInterface(
    t.stage,
    settings,
    { setAccent: () => {} },
    { updateSetName() {}, rebuildMenu() {}, refreshTexts() {} },
    practice,
  );
  return { menu, t, practice };
}

describe('Export MIDI… from the Scene tab', () => {
  test('the stage as it plays goes to the host as the bytes of its MIDI file', async () => {
    const { menu } = liveScene();
    const scene = menu.getMidiScene()!;
    // The lead is the ball started first; the tempos are the user's own,
    // not the trainer's.
    expect(scene).toMatchObject({ lead: 1, measure: 3, countInBars: 1, practice: true });
    expect(scene.scene.map((b) => b.bpm)).toEqual([92, 120]);
    const host = fakeHost();
    expect(await exportMidiFile(host.files, scene, 4)).toBe(
      'MIDI file of 4 bars saved to /home/ana/a.mid',
    );
    const [asked] = host.asked;
    expect(asked).toMatchObject({
      suggestedName: 'zendula.mid',
      encoding: 'base64',
      filterPattern: '*.mid',
    });
    const bytes = bytesOf(asked!.content);
    expect(bytes).toEqual(midiExport({ ...scene, bars: 4 }));
    const midi = parseMidi(bytes);
    // Tempo, count-in and two balls.
    expect(midi.tracks).toHaveLength(4);
    const tempos = midi.tracks[0]!.flatMap((e) =>
      e.type === 'setTempo' ? [Math.round(60e6 / e.microsecondsPerBeat)] : [],
    );
    // The count at the lead's own 120, then the trainer's 60 from bar 1.
    expect(tempos.slice(0, 3)).toEqual([120, 60, 65]);
  });

  test.each([
    ['en', { outcome: 'cancelled' }, null],
    [
      'en',
      { outcome: 'failed', reason: 'Permission denied' },
      'The file could not be written: Permission denied',
    ],
    ['es', { outcome: 'saved', path: '/x.mid' }, 'Archivo MIDI de 8 compases guardado en /x.mid'],
  ] as const)('%s: the host answers %o', async (language, reply, message) => {
    setLanguage(language);
    const { menu } = liveScene();
    expect(await exportMidiFile(fakeHost(reply).files, menu.getMidiScene(), 8)).toBe(message);
  });

  test('an empty stage, or a file over the hour, is said so and nothing is asked', async () => {
    const { menu, t } = liveScene();
    const host = fakeHost();
    // 999 bars of 3 at the lead's 20 BPM is two and a half hours.
    const scene = menu.getMidiScene()!;
    const slow = { ...scene, practice: false, scene: scene.scene.map((b) => ({ ...b, bpm: 20 })) };
    expect(await exportMidiFile(host.files, slow, 999)).toBe(
      'A MIDI file holds at most 60 minutes: choose fewer bars.',
    );
    t.scene.clear();
    expect(await exportMidiFile(host.files, menu.getMidiScene(), 4)).toBe(
      'There is no ball on the stage to export.',
    );
    setLanguage('es');
    expect(await exportMidiFile(host.files, null, 4)).toBe(
      'No hay ninguna bola en el escenario que exportar.',
    );
    expect(host.asked).toHaveLength(0);
  });
});
