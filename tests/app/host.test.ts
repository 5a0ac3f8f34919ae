// The real executable in a private desktop session: window, single
// instance on the session bus, exit statuses and the served page.
import { afterAll, beforeAll, describe, expect, test } from 'vitest';
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import {
  AppProcess,
  DesktopSession,
  OBJECT_PATH,
  BUS_NAME,
  TITLE,
  waitFor,
  sleep,
} from '../support/desktop';
import {
  ballCentre,
  markupShown,
  pauseRed,
  waitForShot,
  waitForStage,
  windowShot,
} from '../support/stage-shots';
import { toPng } from '../support/xwd';
import { useSoundDesktop } from '../support/sound-desktop';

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
    // lighter controls on it, and its script runs with the core module: the
    // default ball hangs at the top centre.
    const page = await waitForStage(session, id);
    writeFileSync(`${session.home}/../zendula-window.png`, toPng(page));
    const ball = ballCentre(page)!;
    expect(Math.abs(ball.x - 640)).toBeLessThan(10);
    expect(ball.y).toBeLessThan(400);

    // The page is painted on the CPU into the window, where it changed, not
    // composited in layers on a GPU: its web process runs no compositor and
    // no GPU painting thread (under a software GL those cost more than half
    // a core for one swinging ball).
    const web = session
      .childProcesses(first.pid)
      .filter((pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').startsWith('WebKitWebProces'));
    expect(web).toHaveLength(1);
    const threads = readdirSync(`/proc/${web[0]}/task`).map((task) =>
      readFileSync(`/proc/${web[0]}/task/${task}/comm`, 'utf8').trim(),
    );
    expect(threads).toContain('EventDispatcher');
    expect(threads.filter((name) => /Compositor|SkiaGPU|llvmpipe/.test(name))).toEqual([]);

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

  // A user who closes and at once reopens, or a desktop restoring programs
  // at login, must get a window: the closing instance lets go of the name
  // before its window is gone, not after its web engine has finished. The
  // engine's processes are held stopped meanwhile, as on a loaded machine
  // where they take seconds to write and end.
  test('a launch right after the window has gone opens a window of its own, ten times in a row', async () => {
    let app = session.launch();
    let id = await session.waitForWindow();
    for (let round = 1; round <= 10; round++) {
      await waitForStage(session, id);
      const engine = session.childProcesses(app.pid);
      expect(engine.length).toBeGreaterThan(0);
      for (const pid of engine) process.kill(pid, 'SIGSTOP');
      let next: AppProcess;
      try {
        await session.exec('wmctrl', ['-i', '-c', id]);
        await waitFor(
          'the window to go',
          async () => !(await session.windows()).includes(id),
          10_000,
          5,
        );
        const gone = Date.now();
        next = session.launch();
        expect(Date.now() - gone).toBeLessThan(100);
        const outcome = await Promise.race([
          session.waitForWindow().then((window) => ({ window })),
          next.exited.then((exit) => ({ exit })),
        ]);
        expect(outcome, `round ${round}: the launch ended without a window`).toHaveProperty(
          'window',
        );
        await waitFor(
          'the new process to own the name',
          async () => (await session.busNameOwnerPid()) === next!.pid,
          10_000,
        );
        id = (outcome as { window: string }).window;
      } finally {
        for (const pid of engine) process.kill(pid, 'SIGCONT');
      }
      expect((await app.exited).code).toBe(0);
      app = next;
    }
    await session.exec('wmctrl', ['-i', '-c', id]);
    expect((await app.exited).code).toBe(0);
  });
});

describe('without a session bus', () => {
  // A sound server as on a desktop, so that the page's audio has somewhere
  // to play and standard error holds only what is about the bus.
  const desktop = useSoundDesktop('all', { bus: false });

  // The web engine's page process publishes media controls on the session
  // bus once the page plays sound, and says on standard error when there is
  // no bus to publish them on; no setting of the engine turns that off. It is
  // the one line about the bus allowed here.
  const engineBusWarning =
    /^\*\* \(WebKitWebProcess:\d+\): WARNING \*\*: [\d:.]+: Unable to connect to D-Bus session bus: /;
  // The two launches share one profile, and each engine's network process
  // keeps its list of strict-transport hosts in one SQLite file in the cache
  // directory: when both look it up at once, one is told the file is locked.
  // The page loads only from the app's own scheme, so nothing rests on that
  // list.
  // Or, when one is still making the file, that its table is not there yet.
  const sharedProfileWarning =
    /^\(process:\d+\): libsoup-WARNING \*\*: [\d:.]+: Failed to execute query: (database is locked|no such table: soup_hsts_policies)$/;
  const unexplainedLines = (stderr: string) =>
    stderr
      .split('\n')
      .filter(
        (line) => line !== '' && !engineBusWarning.test(line) && !sharedProfileWarning.test(line),
      )
      .join('\n');

  // With no address, GLib and libdbus would start a bus of their own through
  // dbus-launch on the X display; later launches would then hand over to each
  // other, and the bus would outlive the program.
  test.each([
    ['the address names a socket that does not exist', {}],
    [
      'no address and no user bus socket, with dbus-launch installed',
      { DBUS_SESSION_BUS_ADDRESS: undefined },
    ],
  ])(
    'every launch runs unprotected with its own window and starts no bus: %s',
    async (_, env: NodeJS.ProcessEnv) => {
      try {
        const a = desktop.session.launch([], { ...desktop.pulse.clientEnv, ...env });
        const b = desktop.session.launch([], { ...desktop.pulse.clientEnv, ...env });
        const ids = await waitFor('two windows', async () => {
          const found = await desktop.session.windows();
          return found.length === 2 && found;
        });
        // Both pages boot (and open their audio) before the windows close.
        // The windows overlap: each is raised to be seen.
        for (const id of ids) {
          await desktop.session.exec('xdotool', ['windowactivate', '--sync', id]);
          await waitForStage(desktop.session, id);
        }
        // Close each window by its id: closing by title twice could hit the
        // same window while it is still going away.
        for (const id of ids) await desktop.session.exec('wmctrl', ['-i', '-c', id]);
        for (const exit of [await a.exited, await b.exited]) {
          expect(exit.code).toBe(0);
          expect(unexplainedLines(exit.stderr)).toBe('');
        }
        expect(desktop.session.strayBusProcesses()).toEqual([]);
      } finally {
        for (const pid of desktop.session.strayBusProcesses()) process.kill(pid, 'SIGTERM');
      }
    },
  );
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

  test('what the page writes just before the window closes is there at the next start', async () => {
    const first = session.launch();
    const id = await session.waitForWindow();
    // Booted, not paused: the default ball hangs at the top centre.
    const before = await waitForStage(session, id);
    expect(pauseRed(before)).toBe(0);

    // Pause (its key, as the dock's button moves with its neighbours' words)
    // and close at once: the write must still reach the disk.
    await session.exec('xdotool', ['key', 'space']);
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await first.exited).code).toBe(0);
    const stored = await session.localStorage();
    expect(stored.get('metronome.paused.v1')).toBe('1');
    expect(JSON.parse(stored.get('metronome.scene.v1')!)).toHaveLength(1);

    // The next start reads it back: the stage starts paused.
    const second = session.launch();
    const again = await session.waitForWindow();
    await waitForShot(
      session,
      again,
      'the paused dock',
      (shot) => markupShown(shot) && pauseRed(shot) > 0.01,
    );
    await session.exec('wmctrl', ['-c', TITLE]);
    expect((await second.exited).code).toBe(0);
  });
});

describe('ending by signal', () => {
  let session: DesktopSession;
  beforeAll(async () => {
    session = await DesktopSession.start();
  });
  afterAll(async () => {
    await session?.stop();
  });

  // Logging out of the desktop, Ctrl+C in a terminal and a closed terminal
  // end the program the way its close button does.
  test.each(['SIGTERM', 'SIGINT', 'SIGHUP'] as const)(
    '%s closes like the close button: exit 0 and the name freed',
    async (signal) => {
      const app = session.launch();
      const id = await session.waitForWindow();
      await waitForStage(session, id);
      expect(await session.busNameOwnerPid()).toBe(app.pid);
      process.kill(app.pid, signal);
      const exit = await app.exited;
      expect(exit).toMatchObject({ code: 0, signal: null });
      expect(await session.busNameOwned()).toBe(false);
      expect(await session.windows()).toEqual([]);
    },
  );

  // The desktop logging out signals every process of the session, and Ctrl+C
  // every process of the terminal's group: the web engine's processes get the
  // signal too, and must not die before they have written the page's storage.
  test.each([
    ['sent to the program', false],
    ['sent to its whole process group, as at logout or Ctrl+C', true],
  ])(
    'a ball pulled 0.3 s before SIGTERM %s is there at the next start, swinging',
    async (_, group) => {
      rmSync(session.storageDir, { recursive: true, force: true });
      const first = session.launch([], {}, { ownGroup: true });
      const id = await session.waitForWindow();
      await waitForStage(session, id);

      // Pull the default ball from the top centre down and to the right, and let
      // it go: it starts swinging on a longer thread, and the scene is stored.
      const pivot = { x: 640, y: -24 };
      const held = { x: 890, y: 352 };
      const pulledLength = Math.hypot(held.x - pivot.x, held.y - pivot.y);
      await session.pullDefaultBall(id, held);
      await sleep(300);
      process.kill(group ? -first.pid : first.pid, 'SIGTERM');
      expect(await first.exited).toMatchObject({ code: 0, signal: null });

      // The page's last writes reached the disk: the pulled ball, playing.
      const stored = await session.localStorage();
      const scene = JSON.parse(stored.get('metronome.scene.v1') ?? '[]');
      expect(scene).toHaveLength(1);
      expect(scene[0].playing).toBe(true);
      // The user did not pause. The page is hidden as the window goes, and the
      // stage pauses while hidden, but that pause must not be stored as the
      // user's own, or the next start comes back paused.
      expect(
        stored.get('metronome.paused.v1') ?? '0',
        'the page stored its pause-while-hidden as the user pause',
      ).not.toBe('1');

      // The next start shows it swinging on its pulled thread, not paused.
      const second = session.launch();
      const again = await session.waitForWindow();
      const shot = await waitForStage(session, again);
      expect(pauseRed(shot)).toBe(0);
      const positions: { x: number; y: number }[] = [];
      for (let i = 0; i < 4; i++) {
        positions.push(ballCentre(await windowShot(session, again))!);
        await sleep(150);
      }
      for (const p of positions) {
        expect(Math.abs(Math.hypot(p.x - pivot.x, p.y - pivot.y) - pulledLength)).toBeLessThan(25);
      }
      const xs = positions.map((p) => p.x);
      expect(Math.max(...xs) - Math.min(...xs)).toBeGreaterThan(20);
      await session.exec('wmctrl', ['-c', TITLE]);
      expect((await second.exited).code).toBe(0);
    },
  );
});
