// What a swinging stage hands on to the screen: the damage the X server
// records on the window (bench/reference/damage-probe.c) while Zendula
// swings one and twelve balls, beside the bare WebKitGTK pages and the
// native cairo window of bench/cost-bench.mjs, on one private 1280×800
// desktop with a null sink. Every byte of it was painted by the web
// process, copied through shared memory, painted into the window by the
// UI process and composited by the X server, so the processes' cost
// follows it.
//
// The two squares at opposite corners of a bare page, each on a canvas of
// its own, show how the web engine hands on a frame: as one rectangle
// holding everything that changed on the page, whichever element drew it.
//
// Per case: updates per second (the display's rate while anything moves),
// rectangles per update, and the area of an update as a share of the
// window.
//
//   node bench/damage-bench.mjs      (after `make build`)
import { rmSync } from 'node:fs';
import { swinging } from './scenes.mjs';
import { buildNative } from './native-build.mjs';
import { backgroundPainted, dockPainted } from './painted.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const SETTLE_MS = 3000;
const SECONDS = 5;

const REFERENCE = buildNative('reference-window', ['webkit2gtk-4.1', 'gtk+-3.0']);
const PROBE = buildNative('damage-probe', ['x11', 'xdamage']);

const CASES = [
  { name: 'reference, one animated ball', reference: 'ball' },
  { name: 'reference, two canvases at opposite corners', reference: 'corners' },
  { name: 'native cairo window, one animated ball', reference: 'native' },
  { name: 'Zendula, one swinging ball', scene: swinging(1) },
  { name: 'Zendula, twelve swinging balls', scene: swinging(12) },
];

const vite = await moduleLoader();
const { DesktopSession, TITLE, sleep, waitFor } = await vite.ssrLoadModule(
  '/tests/support/desktop.ts',
);
const xwd = await vite.ssrLoadModule('/tests/support/xwd.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { PulseServer } = await vite.ssrLoadModule('/tests/support/pulse.ts');

async function runCase(session, pulse, c) {
  const isApp = c.reference === undefined;
  if (isApp) {
    rmSync(session.storageDir, { recursive: true, force: true });
    await session.seedLocalStorage({ [KEYS.scene]: c.scene });
  }
  const app = isApp
    ? session.launch([], pulse.clientEnv)
    : session.launch([c.reference], pulse.clientEnv, { executable: REFERENCE });
  const id = await session.waitForWindow(isApp ? TITLE : 'REFERENCE', 60_000);
  const painted = isApp ? dockPainted : backgroundPainted;
  await waitFor('the page', async () => painted(await session.screenshot(id), xwd), 60_000, 20);
  await sleep(SETTLE_MS);
  const { width, height } = await session.geometry(id);
  const said = await session.exec(PROBE, [id, String(SECONDS)]);
  const [updates, rects, pixels] = said.match(/[\d.]+/g).map(Number);
  await session.exec('wmctrl', ['-i', '-c', id]).catch(() => {});
  await Promise.race([app.exited, sleep(10_000)]);
  app.kill();
  return { updates, rects, share: updates > 0 ? pixels / updates / (width * height) : 0 };
}

try {
  const session = await DesktopSession.start();
  const pulse = await PulseServer.start(session.home, session.env);
  let failed = false;
  try {
    for (const c of CASES) {
      const r = await runCase(session, pulse, c);
      console.log(
        `${c.name}: ${r.updates.toFixed(1)} updates/s, ` +
          `${(r.updates > 0 ? r.rects / r.updates : 0).toFixed(1)} rectangles each, ` +
          `an update ${(100 * r.share).toFixed(1)} % of the window`,
      );
      // Everything here moves at every frame: no updates means the probe
      // watched the wrong window, and the figures mean nothing.
      if (r.updates < 10) failed = true;
    }
  } finally {
    await session.stop();
    await pulse.stop();
  }
  if (failed) {
    console.log('FAILED: a case handed on no updates; the probe saw nothing');
    process.exitCode = 1;
  }
} finally {
  await vite.close();
}
