// The real app keeping the desktop awake while a ball swings, through a
// stand-in session manager on the private session bus that records every
// Inhibit and Uninhibit.
import { afterAll, beforeAll, expect, test } from 'vitest';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import { StandInSessionManager } from '../support/session-manager';
import { markupShown, waitForShot } from '../support/stage-shots';

// GTK's flag for inhibiting the session going idle.
const INHIBIT_IDLE = 8;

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

const held = (count: number, what: string) =>
  waitFor(what, () => manager.held().length === count && manager.held(), 15_000, 50);

test('idle is inhibited while a ball swings on a shown window, and released on pause, minimise, rest and close', async () => {
  await session.seedLocalStorage({
    'metronome.scene.v1': JSON.stringify([
      { x: 0.5, length: 0.3, material: 5, bpm: 90, seq: 1, playing: true },
    ]),
  });
  const app = session.launch();
  const id = await session.waitForWindow();
  await waitForShot(session, id, 'the page', markupShown, 60_000);
  await session.exec('xdotool', ['windowactivate', '--sync', id]);

  // The stored ball swings from the start: one inhibition, for idle, of
  // this program and its window, with the reason in the page's language.
  const [first] = await held(1, 'an inhibition while swinging');
  expect(first).toMatchObject({
    flags: INHIBIT_IDLE,
    appId: 'com.quillbrook.zendula',
    xid: Number(id),
    reason: 'A metronome is playing',
  });

  await session.exec('xdotool', ['key', 'space']);
  await held(0, 'the release on pause');
  await session.exec('xdotool', ['key', 'space']);
  await held(1, 'an inhibition after resuming');

  await session.exec('xdotool', ['windowminimize', '--sync', id]);
  await held(0, 'the release on minimise');
  await session.exec('wmctrl', ['-i', '-a', id]);
  await held(1, 'an inhibition when shown again');

  // The ball removed, nothing swings: at rest.
  await session.exec('xdotool', ['windowactivate', '--sync', id]);
  await session.exec('xdotool', ['key', 'Right', 'Delete']);
  await held(0, 'the release at rest');

  // A new ball by key swings at the last tempo; closing lets go of it.
  await session.exec('xdotool', ['key', 'n']);
  await held(1, 'an inhibition for the new ball');
  const before = manager.calls.length;
  await session.exec('wmctrl', ['-c', TITLE]);
  expect((await app.exited).code).toBe(0);
  expect(manager.held()).toEqual([]);
  expect(manager.calls.slice(before).map((c) => c.call)).toEqual(['Uninhibit']);
  // Every cookie asked for was given back exactly once.
  const inhibits = manager.calls.filter((c) => c.call === 'Inhibit').map((c) => c.cookie);
  const releases = manager.calls.filter((c) => c.call === 'Uninhibit').map((c) => c.cookie);
  expect([...releases].sort()).toEqual([...inhibits].sort());
});
