// The keys in the real executable: key presses from the X server reach the
// web view's page, and what they change is stored in its local storage.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { rmSync } from 'node:fs';
import { DesktopSession, TITLE, waitFor } from '../support/desktop';
import {
  ballCentre,
  markupShown,
  pauseRed,
  waitForShot,
  waitForStage,
} from '../support/stage-shots';

interface StoredBall {
  bpm: number;
  playing?: boolean;
}

describe('keys in the real window', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  // A fresh start: no stored settings, the window focused as after a launch.
  async function start() {
    rmSync(session.storageDir, { recursive: true, force: true });
    const app = session.launch();
    const id = await session.waitForWindow();
    await waitForStage(session, id);
    await session.exec('xdotool', ['windowactivate', '--sync', id]);
    return { app, id };
  }

  async function close(app: ReturnType<DesktopSession['launch']>): Promise<Map<string, string>> {
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await app.exited).code).toBe(0);
    return session.localStorage();
  }

  test('Space pauses the stage and stores it', async () => {
    const { app, id } = await start();
    await session.exec('xdotool', ['key', 'space']);
    await waitForShot(
      session,
      id,
      'the Pause button lit',
      (shot) => markupShown(shot) && pauseRed(shot) > 0.01,
      10_000,
    );
    const stored = await close(app);
    expect(stored.get('metronome.paused.v1')).toBe('1');
  });

  test('Up three times on the default ball after a pull raises its stored tempo by 3', async () => {
    const { app, id } = await start();
    // The default ball hangs at the top centre of the 1280 × 800 window;
    // pulled down and to the right and let go, it swings and is the ball
    // touched last.
    await session.pullDefaultBall(id);
    const scene = async (): Promise<StoredBall[]> =>
      JSON.parse((await session.localStorage()).get('metronome.scene.v1') ?? '[]');
    // The web engine writes its storage to disk a moment after the page.
    const pulled = await waitFor(
      'the pulled ball stored',
      async () => {
        const balls = await scene();
        return balls.length === 1 && balls[0]!.playing === true && balls[0];
      },
      20_000,
      250,
    );
    // What a pull plays is a whole tempo, as shown.
    expect(Number.isInteger(pulled.bpm)).toBe(true);
    for (let i = 0; i < 3; i++) await session.exec('xdotool', ['key', 'Up']);
    const stored = await close(app);
    const balls: StoredBall[] = JSON.parse(stored.get('metronome.scene.v1')!);
    expect(balls).toHaveLength(1);
    expect(balls[0]!.bpm).toBe(pulled.bpm + 3);
    expect(balls[0]!.playing).toBe(true);
  });

  // The ≡ button, 42 px square, 14 px from the top right corner of the
  // 1280 × 800 window.
  async function clickMenuButton(id: string): Promise<void> {
    await session.exec('xdotool', ['mousemove', '--window', id, '1245', '35', 'click', '1']);
  }
  // The open menu's backdrop darkens the whole stage: the gold ball is gone.
  const menuOpen = (id: string) =>
    waitForShot(session, id, 'the menu over the stage', (shot) => !ballCentre(shot), 10_000);
  const menuClosed = (id: string) =>
    waitForShot(session, id, 'the stage without the menu', (shot) => !!ballCentre(shot), 10_000);

  test('after the menu opened by a click is closed with Escape, Space pauses and stores it', async () => {
    const { app, id } = await start();
    await clickMenuButton(id);
    await menuOpen(id);
    await session.exec('xdotool', ['key', 'Escape']);
    await menuClosed(id);
    // The focus went back to the stage, not to the ≡ button (whose Space
    // would open the menu again, and pause nothing).
    await session.exec('xdotool', ['key', 'space']);
    await waitForShot(
      session,
      id,
      'the Pause button lit, the menu still closed',
      (shot) => markupShown(shot) && pauseRed(shot) > 0.01 && !!ballCentre(shot),
      10_000,
    );
    const stored = await close(app);
    expect(stored.get('metronome.paused.v1')).toBe('1');
  });

  // Clear scene, the last button of the Scene tab: the whole width of the
  // sheet, 40 px high, its centre at (640, 474) with the one default ball's
  // card above it (as laid out in Chromium at 1280 × 800). A click at its
  // centre stays on it if the web view's fonts make the card a dozen
  // pixels taller or shorter.
  async function clickClearScene(id: string): Promise<void> {
    await session.exec('xdotool', ['mousemove', '--window', id, '640', '474', 'click', '1']);
  }

  test('Clear scene clicked in the sheet, then Ctrl+Z, brings the stored scene back', async () => {
    const { app, id } = await start();
    const scene = async (): Promise<string | undefined> =>
      (await session.localStorage()).get('metronome.scene.v1');
    const before = await waitFor('the first scene stored', scene, 20_000, 250);
    const balls = (text: string) =>
      (JSON.parse(text) as Record<string, unknown>[]).map(({ seq: _seq, ...rest }) => rest);
    expect(balls(before!)).toHaveLength(1);
    await clickMenuButton(id);
    await menuOpen(id);
    await clickClearScene(id);
    await waitFor('the cleared scene stored', async () => (await scene()) === '[]', 20_000, 250);
    await session.exec('xdotool', ['key', 'ctrl+z']);
    await waitFor(
      'the scene stored again',
      async () => ((await scene()) ?? '[]') !== '[]',
      20_000,
      250,
    );
    const stored = await close(app);
    expect(balls(stored.get('metronome.scene.v1')!)).toEqual(balls(before!));
  });
});
