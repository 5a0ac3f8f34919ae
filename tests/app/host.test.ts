// The real executable in a private desktop session: window, single
// instance on the session bus, exit statuses and the served page.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { DesktopSession, OBJECT_PATH, BUS_NAME, TITLE, waitFor, sleep } from '../support/desktop';
import { crop, pixel, toPng, type Image } from '../support/xwd';

const luminance = ([r, g, b]: [number, number, number]) => 0.2126 * r + 0.7152 * g + 0.0722 * b;

// Fraction of pixels in a region brighter than `level`.
function brightShare(image: Image, level: number): number {
  let bright = 0;
  for (let y = 0; y < image.height; y++) {
    for (let x = 0; x < image.width; x++) if (luminance(pixel(image, x, y)) > level) bright++;
  }
  return bright / (image.width * image.height);
}

describe('one instance per session', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  test('opens the window at 1280 x 800, serves the page from the bundle and hands later launches over', async () => {
    const first = session.launch();
    const id = await session.waitForWindow();

    // Size, and the minimum the window refuses to go below.
    const geometry = await session.geometry(id);
    expect([geometry.width, geometry.height]).toEqual([1280, 800]);
    const hints = await session.exec('xprop', ['-id', id, 'WM_NORMAL_HINTS']);
    expect(hints).toMatch(/program specified minimum size: 360 by 640/);
    await session.exec('xdotool', ['windowsize', id, '200', '200']);
    await sleep(300);
    const shrunk = await session.geometry(id);
    expect(shrunk.width).toBeGreaterThanOrEqual(360);
    expect(shrunk.height).toBeGreaterThanOrEqual(640);
    await session.exec('xdotool', ['windowsize', id, '1280', '800']);

    // The page arrives from the bundle and paints its dark stage with
    // lighter controls on it (an error or blank page is white or empty).
    const page = await waitFor(
      'the page to paint',
      async () => {
        const g = await session.geometry(id);
        const shot = crop(await session.screenshot(), g.x, g.y, g.width, g.height);
        const dark = 1 - brightShare(shot, 40);
        return dark > 0.9 && brightShare(crop(shot, 0, g.height - 80, g.width, 80), 100) > 0.002
          ? shot
          : undefined;
      },
      60_000,
      250,
    );
    writeFileSync(`${session.home}/../zendula-window.png`, toPng(page));

    // The name and the interface are visible on the bus.
    expect(await session.busNameOwned()).toBe(true);
    const xml = await session.exec('gdbus', [
      'introspect',
      '--session',
      '--xml',
      '--dest',
      BUS_NAME,
      '--object-path',
      OBJECT_PATH,
    ]);
    expect(xml).toMatch(/<interface name="org.SingleInstance.DBus">/);
    expect(xml).toMatch(
      /<method name="ExecuteCallback">\s*<arg type="as" name="argv" direction="in">\s*<\/arg>\s*<arg type="s" name="cwd" direction="in">/,
    );

    // A second launch, with arguments, hands over and ends without a window,
    // and brings the first window to the front.
    const xlogo = spawn('xlogo', ['-geometry', '300x300+100+100'], {
      env: session.env,
      stdio: 'ignore',
    });
    try {
      const logo = await session.waitForWindow('xlogo');
      await session.exec('xdotool', ['windowactivate', '--sync', logo]);
      const started = Date.now();
      const second = session.launch(['--play', 'some file.txt']);
      const exit = await second.exited;
      expect(exit.code).toBe(0);
      expect(Date.now() - started).toBeLessThan(5000);
      expect(await session.windows()).toHaveLength(1);
      await waitFor(
        'the first window to be active',
        async () => (await session.exec('xdotool', ['getactivewindow'])).trim() === id,
      );
    } finally {
      xlogo.kill();
    }

    // Closing the window ends the process with 0 and frees the name.
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await first.exited).code).toBe(0);
    expect(await session.busNameOwned()).toBe(false);
  });
});

describe('without a session bus', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start({ bus: false });
  });
  afterAll(async () => {
    await session?.stop();
  });

  test('every launch runs unprotected with its own window', async () => {
    const a = session.launch();
    const b = session.launch();
    await waitFor('two windows', async () => (await session.windows()).length === 2);
    // Close each window by its id: closing by title twice could hit the
    // same window while it is still going away.
    for (const id of await session.windows()) await session.exec('wmctrl', ['-i', '-c', id]);
    expect((await a.exited).code).toBe(0);
    expect((await b.exited).code).toBe(0);
  });
});

describe('without a display', () => {
  test('ends with 101 and says why on standard error', async () => {
    const session = await DesktopSession.start({ windowManager: false });
    try {
      const app = session.launch([], { DISPLAY: '', WAYLAND_DISPLAY: '' });
      const exit = await app.exited;
      expect(exit.code).toBe(101);
      expect(exit.stderr.startsWith('Failed to initialize gtk backend!: ')).toBe(true);
      expect(exit.stderr.trim().split('\n')).toHaveLength(1);
    } finally {
      await session.stop();
    }
  });
});

describe('local storage', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  // Waits until the page has booted: its dock is painted at the bottom.
  async function pageShown(id: string): Promise<Image> {
    return waitFor(
      'the page to paint',
      async () => {
        const g = await session.geometry(id);
        const shot = crop(await session.screenshot(), g.x, g.y, g.width, g.height);
        return brightShare(crop(shot, 0, g.height - 80, g.width, 80), 100) > 0.002
          ? shot
          : undefined;
      },
      60_000,
      250,
    );
  }

  // Whether the gold Bell ball is drawn around the top centre.
  function ballShown(shot: Image): boolean {
    const region = crop(shot, shot.width / 2 - 60, 0, 120, shot.height / 2);
    for (let y = 0; y < region.height; y++) {
      for (let x = 0; x < region.width; x++) {
        const [r, g, b] = pixel(region, x, y);
        if (r > 180 && g > 140 && b < 110) return true;
      }
    }
    return false;
  }

  // Share of reddish pixels around the dock's Pause button (the third of four).
  function pauseRed(shot: Image): number {
    const region = crop(shot, shot.width / 2 - 20, shot.height - 50, 90, 40);
    let red = 0;
    for (let y = 0; y < region.height; y++) {
      for (let x = 0; x < region.width; x++) {
        const [r, g, b] = pixel(region, x, y);
        if (r > 150 && g < 110 && b < 110) red++;
      }
    }
    return red / (region.width * region.height);
  }

  test('what the page writes just before the window closes is there at the next start', async () => {
    const first = session.launch();
    const id = await session.waitForWindow();
    const before = await pageShown(id);
    expect(pauseRed(before)).toBe(0);
    // Booted: the default ball hangs at the top centre.
    await waitFor(
      'the default ball',
      async () => ballShown(await pageShown(id)) || undefined,
      30_000,
      250,
    );

    // Press Pause and close at once: the write must still reach the disk.
    const g = await session.geometry(id);
    await session.exec('xdotool', [
      'mousemove',
      '--window',
      id,
      String(g.width / 2 + 30),
      String(g.height - 32),
      'click',
      '1',
    ]);
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await first.exited).code).toBe(0);
    const stored = await session.localStorage();
    expect(stored.get('metronome.paused.v1')).toBe('1');
    expect(JSON.parse(stored.get('metronome.scene.v1')!)).toHaveLength(1);

    // The next start reads it back: the stage starts paused.
    const second = session.launch();
    const again = await session.waitForWindow();
    await waitFor(
      'the paused dock',
      async () => pauseRed(await pageShown(again)) > 0.01 || undefined,
      30_000,
      250,
    );
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await second.exited).code).toBe(0);
  });
});
