// Schemes to a file and back through the real desktop dialog: the page asks,
// the host shows GTK's chooser (its own dialog here, as no portal runs on
// the private bus), writes the file or hands the chosen one back, and a
// fresh profile importing the file keeps the same schemes.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import { waitForStage } from '../support/stage-shots';

const SCHEMES = [
  {
    name: 'Three against two',
    presets: [60, 120],
    balls: [
      { x: 0.3, length: 0.5, material: 8, note: 12, voicing: 3, bpm: 120, seq: 1, playing: true },
      { x: 0.7, length: 0.3, material: 9, offset: 0.5, bpm: 80, angle: 0.1, seq: 2 },
    ],
    savedAt: 20,
  },
  {
    name: 'Campanas «Trezvon»',
    presets: [],
    balls: [{ x: 0.5, length: 0.4, material: 1, bpm: 90, seq: 1 }],
    savedAt: 10,
  },
];
const KEY = 'metronome.configs.v1';

describe('schemes through the desktop file dialog', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  // Opens the program on this profile and presses Export schemes… (3 Tabs
  // into the Schemes tab) or Import… (4).
  async function press(button: 'export' | 'import') {
    const app = session.launch();
    const id = await session.waitForWindow();
    await waitForStage(session, id);
    await session.exec('xdotool', ['windowactivate', '--sync', id]);
    const tabs = button === 'export' ? 3 : 4;
    const keys = ['shift+Tab', 'Return', 'Right', 'Right', 'Right', ...Array(tabs).fill('Tab')];
    await session.exec('xdotool', ['key', '--delay', '100', ...keys, 'Return']);
    const title = button === 'export' ? 'Export schemes…' : 'Import…';
    const dialog = await session.waitForWindow(title, 20_000);
    await session.exec('xdotool', ['windowactivate', '--sync', dialog]);
    return { app, dialog };
  }

  async function close(app: ReturnType<DesktopSession['launch']>) {
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);
  }

  test('exported, then imported into a fresh profile, the schemes are the same', async () => {
    const file = join(session.home, 'backup', 'schemes.json');
    rmSync(session.storageDir, { recursive: true, force: true });
    await session.seedLocalStorage({ [KEY]: JSON.stringify(SCHEMES) });
    {
      const { app } = await press('export');
      // The name field holds the proposed name, selected: a whole path
      // typed over it saves there.
      await session.exec('mkdir', ['-p', join(session.home, 'backup')]);
      await session.exec('xdotool', ['key', 'ctrl+a']);
      await session.exec('xdotool', ['type', '--delay', '20', file]);
      await session.exec('xdotool', ['key', 'Return']);
      await waitFor('the file written', async () => existsSync(file), 20_000, 100);
      await close(app);
    }
    const written = JSON.parse(readFileSync(file, 'utf8'));
    expect(written).toMatchObject({ format: 'zendula.schemes', version: 1, schemes: SCHEMES });

    rmSync(session.storageDir, { recursive: true, force: true });
    {
      const { app, dialog } = await press('import');
      // Ctrl+L opens the location field.
      await session.exec('xdotool', ['key', 'ctrl+l']);
      await session.exec('xdotool', ['type', '--delay', '20', file]);
      // A Return while the chooser still lists its folder is not taken:
      // pressed again for as long as the dialog stays up.
      await waitFor(
        'the dialog to take the path',
        async () => {
          if ((await session.windows('Import…')).length === 0) return true;
          await session.exec('xdotool', ['windowactivate', '--sync', dialog]);
          await session.exec('xdotool', ['key', 'Return']);
          return false;
        },
        20_000,
        1000,
      );
      // The web engine writes its storage to disk a moment after the page.
      await waitFor(
        'the schemes stored',
        async () => (await session.localStorage()).get(KEY)?.includes('Trezvon'),
        20_000,
        250,
      );
      await close(app);
    }
    expect(JSON.parse((await session.localStorage()).get(KEY)!)).toEqual(SCHEMES);
  });
});
