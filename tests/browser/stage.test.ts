// The stage in Chromium, driven by real pointer input: creating, pulling,
// stopping and deleting balls, the lock, pause, page visibility, stored
// scenes and the window resize.
import { describe, expect, test } from 'vitest';
import { useDevSite } from '../support/suite';
import type { Page } from 'playwright-core';
import { STEADY_SPAN_MS } from '../../web/audio/steady-clock';
import { START_DELAY } from '../../web/playback/playback';
import { KEYS } from '../../web/storage/stored';
import { balls, drag, openStagePage, storedScene, VIEW } from './stage-support';

const site = useDevSite();

const H = VIEW.height;
const pivotY = -0.03 * H;

// A point at `angle` from straight down, `length` from the pivot above x.
const at = (x: number, length: number, angle: number): [number, number] => [
  x + length * Math.sin(angle),
  pivotY + length * Math.cos(angle),
];

async function withPage(storage: Record<string, string>, body: (page: Page) => Promise<void>) {
  const page = await openStagePage(site, storage);
  try {
    await body(page);
  } finally {
    await page.context().close();
  }
}

const EMPTY = { [KEYS.scene]: '[]' };

describe('balls by touch', () => {
  test('the first start shows one silent ball at the centre and stores it', async () => {
    await withPage({}, async (page) => {
      const [ball, ...rest] = await balls(page);
      expect(rest).toHaveLength(0);
      expect(ball!.pivotX).toBe(VIEW.width / 2);
      expect(ball!.thread).toBeCloseTo(0.22 * H, 6);
      expect(ball!.sounding).toBe(false);
      expect(await storedScene(page)).toEqual([
        { x: 0.5, length: expect.closeTo(0.22, 9), material: 1, bpm: 1, seq: 1 },
      ]);
    });
  });

  test('a press at 0.3 of the height creates a held ball and stores it; at 0.6 nothing', async () => {
    await withPage(EMPTY, async (page) => {
      await page.mouse.move(400, 0.6 * H);
      await page.mouse.down();
      expect(await balls(page)).toHaveLength(0);
      await page.mouse.up();

      await page.mouse.move(400, 0.3 * H);
      await page.mouse.down();
      const [held] = await balls(page);
      expect(held).toMatchObject({ dragging: true, pivotX: 400 });
      expect(held!.thread).toBeCloseTo(0.3 * H - pivotY, 6);
      expect(await storedScene(page)).toHaveLength(1);
      expect(await page.evaluate(() => document.body.classList.contains('dragging'))).toBe(true);
      await page.mouse.up();
      expect(await page.evaluate(() => document.body.classList.contains('dragging'))).toBe(false);
    });
  });

  test('pulling and releasing starts the ball at the whole tempo nearest its angle, heard through the engine', async () => {
    await withPage(EMPTY, async (page) => {
      // 30 degrees is 75.75 BPM: the ball plays 76.
      await drag(page, [640, 200], [at(640, 320, Math.PI / 6)]);
      const [ball] = await balls(page);
      expect(ball!.bpm).toBe(76);
      expect(ball!.sounding).toBe(true);
      expect(ball!.registered).toBe(true);
      expect((await storedScene(page))![0].playing).toBe(true);
    });
  });

  test('a second press pulled below the stop distance stops it, and it glides back to rest', async () => {
    await withPage(EMPTY, async (page) => {
      await drag(page, [640, 200], [at(640, 320, 0.5)]);
      await page.evaluate(() => (window as any).app.stage.playback.pause());
      const [swinging] = await balls(page);
      await page.mouse.move(swinging!.x, swinging!.y);
      await page.mouse.down();
      await page.evaluate(() => (window as any).app.stage.playback.resume());
      // Well below the swing (more than 0.16 of the height below its home
      // height) but above the trash band.
      await page.mouse.move(swinging!.x, 480, { steps: 6 });
      const [stopped] = await balls(page);
      expect(stopped!.sounding).toBe(false);
      expect(stopped!.registered).toBe(false);
      await page.mouse.up();
      expect((await balls(page))[0]!.returning).toBe(true);
      await page.waitForFunction(() => !(window as any).app.stage.scene.balls[0].picture.returning);
      const rest = await page.evaluate(() => (window as any).app.stage.scene.balls[0].music.anchor);
      const [after] = await balls(page);
      expect([after!.x, after!.y]).toEqual([rest.x, rest.y]);
    });
  });

  test('a ball released in the trash band is deleted and the stored scene loses it', async () => {
    await withPage(EMPTY, async (page) => {
      await drag(page, [300, 150]);
      await drag(page, [900, 150]);
      await page.waitForFunction(
        () => !(window as any).app.stage.scene.balls.some((b: any) => b.picture.returning),
      );
      await drag(
        page,
        [900, 150],
        [
          [900, 400],
          [900, H - 64 - 0.14 * H * 0.5],
        ],
      );
      expect((await balls(page)).map((b) => b.pivotX)).toEqual([300]);
      expect(await storedScene(page)).toHaveLength(1);
    });
  });

  test('twelve balls refuse a thirteenth; of two overlapping balls the earlier is taken', async () => {
    await withPage(EMPTY, async (page) => {
      for (let i = 0; i < 12; i++) await drag(page, [60 + i * 100, 120]);
      await drag(page, [640, 30]);
      expect(await balls(page)).toHaveLength(12);
      expect(await page.textContent('#ball-count')).toBe('12/12');
    });
    await withPage(EMPTY, async (page) => {
      // Touch creates balls where it lands, unspaced: these two are 100 px
      // apart, so a point between them is within reach of both.
      await drag(page, [600, 200]);
      await drag(page, [700, 200]);
      expect(await balls(page)).toHaveLength(2);
      await page.mouse.move(655, 200);
      await page.mouse.down();
      const state = await balls(page);
      expect(state.map((b) => b.dragging)).toEqual([true, false]);
      await page.mouse.up();
    });
  });

  test('while locked a press does nothing, not even resuming the audio', async () => {
    await withPage(EMPTY, async (page) => {
      await page.evaluate(() => {
        const app = (window as any).app;
        app.stage.scene.setLocked(true);
        app.resumes = 0;
        const resume = app.engine.resume.bind(app.engine);
        app.engine.resume = () => {
          app.resumes++;
          return resume();
        };
      });
      await drag(page, [400, 150], [[500, 300]]);
      expect(await balls(page)).toHaveLength(0);
      expect(await page.evaluate(() => (window as any).app.resumes)).toBe(0);
    });
  });
});

describe('time', () => {
  test('pausing for a measured time and resuming keeps the beat phase', async () => {
    await withPage(EMPTY, async (page) => {
      await drag(page, [640, 200], [at(640, 320, 0.66)]);
      const phase = () =>
        page.evaluate(() => {
          const { stage } = (window as any).app;
          const b = stage.scene.balls[0];
          return ((stage.playback.stageTime() - b.play.start) / b.play.schedule.beat_duration) % 1;
        });
      await page.evaluate(() => (window as any).app.stage.playback.pause());
      const frozen = await phase();
      const pausedAt = await page.evaluate(() => (window as any).app.engine.now());
      await page.waitForTimeout(700);
      const { resumedPhase, start, pausedFor } = await page.evaluate((p0) => {
        const { stage, engine } = (window as any).app;
        stage.playback.resume();
        const b = stage.scene.balls[0];
        return {
          resumedPhase:
            ((stage.playback.stageTime() - b.play.start) / b.play.schedule.beat_duration) % 1,
          start: b.play.start,
          pausedFor: engine.now() - p0,
        };
      }, pausedAt);
      expect(pausedFor).toBeGreaterThan(0.6);
      // The audio clock moves in steps of one device callback (about 12 ms
      // here), which may fall between resuming and reading the phase; a
      // start left unshifted would be off by the whole pause (1.4 beats).
      expect(Math.abs(resumedPhase - frozen)).toBeLessThan(0.05);
      expect(start).toBeGreaterThan(0.6);
    });
  });

  test('hiding the page pauses the stage without storing it, and showing it resumes', async () => {
    await withPage(EMPTY, async (page) => {
      const setHidden = (hidden: boolean) =>
        page.evaluate((h) => {
          Object.defineProperty(document, 'hidden', { value: h, configurable: true });
          document.dispatchEvent(new Event('visibilitychange'));
        }, hidden);
      await setHidden(true);
      expect(await page.evaluate(() => (window as any).app.stage.playback.paused)).toBe(true);
      // Only the user's pause is stored.
      const stored = () => page.evaluate((key) => localStorage.getItem(key), KEYS.paused);
      expect(await stored()).toBeNull();
      await setHidden(false);
      expect(await page.evaluate(() => (window as any).app.stage.playback.paused)).toBe(false);
      await page.click('#pause-btn');
      await setHidden(true);
      await setHidden(false);
      expect(await page.evaluate(() => (window as any).app.stage.playback.paused)).toBe(true);
      expect(await stored()).toBe('1');
    });
  });
});

describe('frames', () => {
  // Counts the animation frames the page asks for from now on.
  const countFrames = (page: Page) =>
    page.evaluate(() => {
      const w = window as any;
      w.frames = 0;
      if (w.countingFrames) return;
      w.countingFrames = true;
      const request = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (draw) => {
        w.frames++;
        return request(draw);
      };
    });
  const framesIn = async (page: Page, ms: number) => {
    await page.evaluate(() => ((window as any).frames = 0));
    await page.waitForTimeout(ms);
    return page.evaluate(() => (window as any).frames as number);
  };

  test('a still stage draws no frame; a swinging ball, a click on a setting and a pause each start frames', async () => {
    await withPage({}, async (page) => {
      await countFrames(page);
      // The default ball hangs still: after the boot's frame, none.
      await page.waitForTimeout(300);
      expect(await framesIn(page, 1000)).toBe(0);

      await drag(page, [640, 170], [at(640, 320, 0.5)]);
      expect(await framesIn(page, 500)).toBeGreaterThan(10);

      await page.click('#pause-btn');
      await page.waitForTimeout(300);
      expect(await framesIn(page, 1000)).toBe(0);

      // A setting changes what is drawn: frames show it, then stop.
      await page.click('#menu-toggle');
      await page.click('#tab-settings');
      await page.evaluate(() => ((window as any).frames = 0));
      await page.click('#show-tempo');
      await page.waitForTimeout(300);
      expect(await page.evaluate(() => (window as any).frames)).toBeGreaterThan(0);
      expect(await framesIn(page, 1000)).toBe(0);

      // Resuming sets the ball swinging again.
      await page.click('#menu-close');
      await page.click('#pause-btn');
      expect(await framesIn(page, 500)).toBeGreaterThan(10);
    });
  });
});

describe('stored scenes and the window', () => {
  const scene = [
    { x: 0.2, length: 0.3, material: 1, note: 10, bpm: 60, seq: 4, playing: true },
    { x: 0.5, length: 0.4, material: 5, bpm: 90, seq: 7 },
    { x: 0.8, length: 0.5, material: 0, bpm: 120, seq: 9, playing: true },
  ];

  test('a stored scene restarts only its playing balls', async () => {
    await withPage({ [KEYS.scene]: JSON.stringify(scene) }, async (page) => {
      expect((await balls(page)).map((b) => [b.sounding, b.registered, b.seq])).toEqual([
        [true, true, 4],
        [false, false, 7],
        [true, true, 9],
      ]);
    });
  });

  test('a resize spreads three balls at 1/4, 1/2 and 3/4 and keeps their tones', async () => {
    await withPage({ [KEYS.scene]: JSON.stringify(scene) }, async (page) => {
      const before = await balls(page);
      await page.setViewportSize({ width: 1000, height: 720 });
      await page.waitForFunction(() => (window as any).app.stage.scene.layout.width === 1000);
      const after = await balls(page);
      expect(after.map((b) => b.pivotX)).toEqual([250, 500, 750]);
      expect(after.map((b) => b.tone)).toEqual(before.map((b) => b.tone));
      expect(after.map((b) => b.sounding)).toEqual([true, false, true]);
    });
  });
});

// A sound device that opens late, as on a busy start: the audio clock
// stands near 0.09 s for `stallMs` of the page's time while nothing is
// heard yet, then jumps to where the sound really is.
function lateDevice(stallMs: number): void {
  const Real = AudioContext;
  const real = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'currentTime')!.get!;
  (window as any).AudioContext = class extends Real {
    readonly created = performance.now();
    constructor(options?: AudioContextOptions) {
      super(options);
      (window as any).audioCreated = this.created;
    }
    override get currentTime(): number {
      const time = real.call(this) as number;
      return performance.now() - this.created < stallMs ? Math.min(time, 0.09) : time;
    }
  };
}

describe('a stored scene on a sound device that opens late', () => {
  const scene = JSON.stringify([{ x: 0.5, length: 0.3, material: 5, bpm: 90, playing: true }]);

  test('its first beat comes once the clock has caught up and kept step', async () => {
    const page = await openStagePage(site, { [KEYS.scene]: scene }, VIEW, [lateDevice, 400]);
    try {
      const start = await page.evaluate(() => (window as any).app.stage.scene.balls[0].play.start);
      // Beat 0 follows the jump at 0.4 s by a steady span and the start's delay.
      expect(start).toBeGreaterThan(0.4 + STEADY_SPAN_MS / 1000 + START_DELAY - 0.02);
      expect(start).toBeLessThan(0.4 + STEADY_SPAN_MS / 1000 + START_DELAY + 0.15);
    } finally {
      await page.context().close();
    }
  });

  test('a clock that never keeps step still starts it, 1.5 s after the sound began', async () => {
    const page = await openStagePage(site, { [KEYS.scene]: scene }, VIEW, [lateDevice, 1e9]);
    try {
      const [sounding, waited] = await page.evaluate(() => {
        const { stage } = (window as any).app;
        return [
          stage.scene.balls[0].play.sounding,
          performance.now() - (window as any).audioCreated,
        ];
      });
      expect(sounding).toBe(true);
      expect(waited).toBeGreaterThan(1500);
      expect(waited).toBeLessThan(2500);
    } finally {
      await page.context().close();
    }
  });
});

test('a core that cannot be loaded is reported once and leaves the page inert', async () => {
  const context = await site.browser.newContext({ viewport: VIEW });
  const page = await context.newPage();
  try {
    const messages: string[] = [];
    page.on('console', (m) => messages.push(m.text()));
    // As the host answers a missing asset: the page itself, as HTML.
    // (Only the module's own fetch: the dev server also serves its URL as a script.)
    await page.route(
      (url) => url.pathname.endsWith('.wasm') && !url.search.includes('import'),
      (route) =>
        route.fulfill({
          status: 200,
          contentType: 'text/html',
          body: '<!doctype html><p>page</p>',
        }),
    );
    await page.goto(site.dev.url + 'web/index.html');
    await page.waitForFunction(() => document.readyState === 'complete');
    await expect
      .poll(() => messages.filter((m) => m.startsWith('WASM init failed')), {
        message: 'console',
      })
      .toHaveLength(1);
    await page.mouse.click(400, 150);
    await page.click('#pause-btn');
    expect(await page.evaluate(() => Object.keys(localStorage))).toEqual([]);
    expect(await page.textContent('#ball-count')).toBe('1/12');
  } finally {
    await context.close();
  }
});

describe('the device pixel ratio', () => {
  test('a change of ratio without a resize redraws the stage sharp at the new ratio', async () => {
    await withPage({}, async (page) => {
      // Headless Chromium changes the ratio on request but tells no media
      // query of it; the queries the page makes are kept, to be told as a
      // move to another screen tells them.
      await page.context().addInitScript(() => {
        const w = window as any;
        w.ratioQueries = [];
        const original = window.matchMedia.bind(window);
        window.matchMedia = (query: string) => {
          const list = original(query);
          if (query.includes('resolution')) w.ratioQueries.push(list);
          return list;
        };
      });
      await page.reload();
      await page.waitForFunction(() => (window as any).app?.stage.scene.ready === true);
      const canvas = () =>
        page.evaluate(() => {
          const c = document.getElementById('stage') as HTMLCanvasElement;
          const g = c.getContext('2d')!;
          // The default ball hangs at the top centre: its pixels, read back
          // at the backing store's scale, show whether it was drawn again.
          const r = c.width / innerWidth;
          const ball = (window as any).app.stage.scene.balls[0];
          const p = g.getImageData(
            Math.round(ball.music.anchor.x * r),
            Math.round(ball.music.anchor.y * r),
            1,
            1,
          );
          return { width: c.width, height: c.height, ratio: devicePixelRatio, ball: [...p.data] };
        });
      const before = await canvas();
      expect(before).toMatchObject({ width: VIEW.width, height: VIEW.height, ratio: 1 });
      await page.evaluate(() => {
        (window as any).resizes = 0;
        addEventListener('resize', () => (window as any).resizes++);
      });
      // The window moves to a screen of scale 2, at the same size.
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setDeviceMetricsOverride', {
        width: VIEW.width,
        height: VIEW.height,
        deviceScaleFactor: 2,
        mobile: false,
      });
      await page.evaluate(() => {
        const queries = (window as any).ratioQueries as MediaQueryList[];
        const query = queries[queries.length - 1]!;
        query.dispatchEvent(
          new MediaQueryListEvent('change', { media: query.media, matches: false }),
        );
      });
      await page.evaluate(
        () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
      );
      const after = await canvas();
      expect(after).toMatchObject({ width: 2 * VIEW.width, height: 2 * VIEW.height, ratio: 2 });
      expect(await page.evaluate(() => (window as any).resizes)).toBe(0);
      // Drawn again in full: the ball is where it was, in its own colour
      // (its shading sampled at twice the detail).
      after.ball.forEach((channel, i) =>
        expect(Math.abs(channel - before.ball[i]!)).toBeLessThan(8),
      );
      // The page now watches the new ratio, for the next move.
      expect(
        await page.evaluate(() => (window as any).ratioQueries.map((q: MediaQueryList) => q.media)),
      ).toEqual(['(resolution: 1dppx)', '(resolution: 2dppx)']);
    });
  });
});
