// The desktop's language on a first start: the real app under a Spanish
// locale speaks Spanish, unless English was chosen before. What the page
// speaks is read where the desktop shows it: the reason it gives the
// session manager for keeping the screen awake.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { rmSync } from 'node:fs';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import { StandInSessionManager } from '../support/session-manager';

let session: DesktopSession;
let manager: StandInSessionManager;

beforeAll(async () => {
  session = await DesktopSession.start();
  manager = await StandInSessionManager.start(session.env);
});
afterAll(async () => {
  await manager?.stop();
  await session?.stop();
});

const PLAYING = JSON.stringify([
  { x: 0.5, length: 0.3, material: 5, bpm: 90, seq: 1, playing: true },
]);

test.each([
  { locale: 'es_ES.UTF-8', stored: undefined, reason: 'Un metrónomo está sonando', language: 'es' },
  { locale: 'es_MX.UTF-8', stored: undefined, reason: 'Un metrónomo está sonando', language: 'es' },
  { locale: 'de_DE.UTF-8', stored: undefined, reason: 'A metronome is playing', language: 'en' },
  { locale: 'es_ES.UTF-8', stored: 'en', reason: 'A metronome is playing', language: 'en' },
])(
  'under LANG=$locale with $stored stored the page speaks $language',
  async ({ locale, stored, reason, language }) => {
    rmSync(session.storageDir, { recursive: true, force: true });
    await session.seedLocalStorage({
      'metronome.scene.v1': PLAYING,
      ...(stored ? { 'metronome.lang.v1': stored } : {}),
    });
    const before = manager.calls.length;
    const app = session.launch([], { LANG: locale });
    try {
      await session.waitForWindow();
      const inhibit = await waitFor(
        'the inhibition of the playing ball',
        () => manager.calls.slice(before).find((c) => c.call === 'Inhibit'),
        60_000,
        50,
      );
      expect(inhibit, `the page speaks ${language}`).toMatchObject({ reason });
    } finally {
      await session.exec('wmctrl', ['-c', TITLE]);
    }
    expect((await app.exited).code).toBe(0);
    // Only a choice made in the settings is stored; the locale's is not.
    expect((await session.localStorage()).get('metronome.lang.v1')).toBe(stored);
  },
);
