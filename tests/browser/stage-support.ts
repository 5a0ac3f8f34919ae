// Opens the real page from the dev server with its script replaced by one
// that starts the same app and keeps a handle on it as window.app, so a
// test can read the stage and the audio engine while driving the page
// with real pointer input.
import type { Page } from 'playwright-core';
import type { DevSite } from '../support/suite';
import { KEYS } from '../../web/storage/stored';
import { seedStorage } from '../support/seed-storage';

export const VIEW = { width: 1280, height: 720 };

// `probe` runs in the page before its script, with its argument.
export async function openStagePage(
  site: DevSite,
  storage: Record<string, string> = {},
  viewport = VIEW,
  probe?: [(arg: any) => void, unknown],
): Promise<Page> {
  const { dev } = site;
  const context = await site.browser.newContext({ viewport });
  const page = await context.newPage();
  if (probe) await page.addInitScript(...probe);
  await page.route('**/web/main.ts', (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      body: "import { startApp } from '/web/app.ts'; window.app = startApp();",
    }),
  );
  await seedStorage(page, storage);
  await page.goto(dev.url + 'web/index.html');
  await page.waitForFunction(() => (window as any).app?.stage.scene.ready === true);
  // The balls stored as playing start a little after the stage is ready,
  // once the sound runs steadily; the boot settles then.
  await page.evaluate(() => (window as any).app.booted);
  return page;
}

export interface BallState {
  x: number;
  y: number;
  pivotX: number;
  thread: number;
  bpm: number;
  sounding: boolean;
  dragging: boolean;
  returning: boolean;
  seq: number;
  tone: number;
  registered: boolean;
}

export async function balls(page: Page): Promise<BallState[]> {
  return page.evaluate(() => {
    const { stage, engine } = (window as any).app;
    const t = stage.playback.stageTime();
    return stage.scene.balls.map((b: any) => {
      const p = stage.frames.position(b, t);
      return {
        x: p.x,
        y: p.y,
        pivotX: b.music.pivot.x,
        thread: b.music.thread,
        bpm: b.music.bpm,
        sounding: b.play.sounding,
        dragging: b.hold.dragging,
        returning: b.picture.returning,
        seq: b.seq,
        tone: stage.scene.toneIndexOf(b),
        registered: b.play.schedule !== null && engine.metronomes.has(b.play.schedule),
      };
    });
  });
}

export async function storedScene(page: Page): Promise<any[] | null> {
  const text = await page.evaluate((key) => localStorage.getItem(key), KEYS.scene);
  return text === null ? null : JSON.parse(text);
}

// Presses at `from`, moves in steps through `path` and releases.
export async function drag(page: Page, from: [number, number], path: [number, number][] = []) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  for (const [x, y] of path) await page.mouse.move(x, y, { steps: 4 });
  await page.mouse.up();
}
