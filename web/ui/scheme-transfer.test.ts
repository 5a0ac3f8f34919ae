import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { MemoryStorage } from '../../tests/support/memory-storage';
import { KEYS, loadSchemes, saveScheme, useStorage } from '../storage';
import { setLanguage } from '../texts/i18n';
import type { FileReply, HostFiles } from './host-files';
import { exportSchemes, importSchemes } from './scheme-transfer';

// A host that answers with what it is given and keeps what it was asked to write.
function fakeHost(open: Partial<FileReply> = {}) {
  const written: string[] = [];
  const files: HostFiles = {
    save: (request) => {
      written.push(request.content);
      return Promise.resolve({ id: 1, outcome: 'saved', path: '/home/ana/schemes.json' });
    },
    open: () =>
      Promise.resolve({
        id: 2,
        outcome: 'opened',
        path: '/x.json',
        content: '',
        ...open,
      } as FileReply),
  };
  return { files, written };
}
const never = () => Promise.reject(new Error('no clash expected'));

let storage: MemoryStorage;
beforeEach(() => {
  storage = new MemoryStorage();
  useStorage(storage);
});
afterEach(() => setLanguage('en'));

function saveTwo(): void {
  saveScheme(
    'Bells',
    [60, 90],
    [{ x: 0.3, length: 0.5, material: 1, bpm: 90, seq: 1, playing: true }],
  );
  saveScheme(
    'Three against two',
    [120],
    [
      { x: 0.3, length: 0.5, material: 8, note: 12, voicing: 3, bpm: 120, seq: 1, playing: true },
      { x: 0.7, length: 0.3, material: 9, offset: 0.5, bpm: 80, angle: 0.1, seq: 2 },
    ],
  );
}

describe('schemes to a file and back', () => {
  test('a round trip into a fresh profile gives the same schemes', async () => {
    saveTwo();
    const before = loadSchemes();
    const host = fakeHost();
    expect(await exportSchemes(host.files, () => true, 1000)).toBe(
      'Schemes exported: 2, to /home/ana/schemes.json',
    );
    useStorage(new MemoryStorage());
    const back = fakeHost({ content: host.written[0]! });
    expect(await importSchemes(back.files, never)).toBe('Schemes imported: 2');
    expect(loadSchemes()).toEqual(before);
  });

  test('only the chosen schemes go, and none chosen writes nothing', async () => {
    saveTwo();
    const host = fakeHost();
    await exportSchemes(host.files, (s) => s.name === 'Bells', 1000);
    expect(JSON.parse(host.written[0]!).schemes.map((s: { name: string }) => s.name)).toEqual([
      'Bells',
    ]);
    expect(await exportSchemes(host.files, () => false, 1000)).toBe(
      'Choose at least one scheme to export.',
    );
    expect(host.written).toHaveLength(1);
  });

  test('a clash asks once per name, and the answer is kept', async () => {
    saveTwo();
    const host = fakeHost();
    await exportSchemes(host.files, () => true, 1000);
    const asked: string[] = [];
    const back = fakeHost({ content: host.written[0]! });
    const message = await importSchemes(back.files, (name) => {
      asked.push(name);
      return Promise.resolve(name === 'Bells' ? 'keepBoth' : 'skip');
    });
    expect(asked).toEqual(['Three against two', 'Bells']);
    expect(message).toBe('Schemes imported: 1');
    expect(
      loadSchemes()
        .map((s) => s.name)
        .sort(),
    ).toEqual(['Bells', 'Bells (2)', 'Three against two']);
  });
});

describe('a file that cannot be taken changes nothing', () => {
  const v1 = (rest: string) => `{"format":"zendula.schemes","version":1,${rest}}`;
  // What the host hands back, and what the user is told, in both languages.
  test.each<[string, Partial<FileReply>, string, string]>([
    [
      'not JSON',
      { content: 'MThd\u0000\u0000' },
      'That file is not a file of Zendula schemes. Nothing was imported.',
      'Ese archivo no es un archivo de esquemas de Zendula. No se ha importado nada.',
    ],
    [
      'an unknown version',
      { content: '{"format":"zendula.schemes","version":7,"schemes":[]}' },
      'That file of schemes was written by a newer Zendula, whose form this one cannot read. Nothing was imported.',
      'Ese archivo de esquemas es de un Zendula más nuevo, cuya forma este no sabe leer. No se ha importado nada.',
    ],
    [
      'wrong types',
      {
        content: v1(
          '"schemes":[{"name":"New","presets":[60],"balls":[{"x":"left","length":0.5}]}]',
        ),
      },
      'That file of schemes is damaged. Nothing was imported.',
      'Ese archivo de esquemas está dañado. No se ha importado nada.',
    ],
    [
      'one good scheme beside a damaged one',
      {
        content: v1(
          '"schemes":[{"name":"New","presets":[60],"balls":[]},{"name":"Bad","presets":6}]',
        ),
      },
      'That file of schemes is damaged. Nothing was imported.',
      'Ese archivo de esquemas está dañado. No se ha importado nada.',
    ],
    [
      'routines',
      { content: v1('"schemes":[],"routines":[{"name":"Warm-up"}]') },
      'That file holds routines, which this Zendula cannot keep. Nothing was imported.',
      'Ese archivo trae rutinas, que este Zendula no puede guardar. No se ha importado nada.',
    ],
    [
      'over 50 MB, refused by the host',
      { outcome: 'failed', reason: 'tooLarge' } as Partial<FileReply>,
      'That file is larger than 50 MB: it is not a file of schemes. Nothing was imported.',
      'Ese archivo pasa de 50 MB: no es un archivo de esquemas. No se ha importado nada.',
    ],
    [
      'not text',
      { outcome: 'failed', reason: 'notText' } as Partial<FileReply>,
      'That file is not a file of Zendula schemes. Nothing was imported.',
      'Ese archivo no es un archivo de esquemas de Zendula. No se ha importado nada.',
    ],
    [
      'unreadable',
      { outcome: 'failed', reason: 'Permission denied' } as Partial<FileReply>,
      'That file could not be read. Nothing was imported.',
      'No se ha podido leer ese archivo. No se ha importado nada.',
    ],
  ])('%s', async (_, reply, english, spanish) => {
    saveTwo();
    const before = storage.items.get(KEYS.schemes);
    expect(await importSchemes(fakeHost(reply).files, never)).toBe(english);
    setLanguage('es');
    expect(await importSchemes(fakeHost(reply).files, never)).toBe(spanish);
    expect(storage.items.get(KEYS.schemes)).toBe(before);
  });

  test('a clash answered with skip, and a cancelled dialog, leave the kept schemes as they were', async () => {
    saveTwo();
    const host = fakeHost();
    await exportSchemes(host.files, () => true, 1000);
    const before = new Map(storage.items);
    const back = fakeHost({ content: host.written[0]! });
    expect(await importSchemes(back.files, () => Promise.resolve('skip'))).toBe(
      'Schemes imported: 0',
    );
    expect(await importSchemes(fakeHost({ outcome: 'cancelled' }).files, never)).toBeNull();
    expect(storage.items).toEqual(before);
  });
});
