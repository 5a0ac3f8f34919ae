// Takes the README's picture of the real window: the built executable in a
// private desktop session (Xvfb, a window manager and a session bus, as the
// whole-app tests use), five balls swinging and the first one selected by
// key, so that its focus ring and its marked ball info line show. The
// instrument menu is closed so that it hides no ball.
//
//   make build && node tools/take-screenshot.mjs [out.png]
//
// Writes docs/screenshot.png unless told otherwise.
import { writeFileSync, mkdirSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { moduleLoader, REPO_ROOT } from '../tests/support/sources.mjs';

const out = resolve(process.argv[2] ?? `${REPO_ROOT}docs/screenshot.png`);

// The session helpers are TypeScript; Vite loads them into Node.
const vite = await moduleLoader();
const { DesktopSession, TITLE, sleep } = await vite.ssrLoadModule('/tests/support/desktop.ts');
const { toPng } = await vite.ssrLoadModule('/tests/support/xwd.ts');
const { waitForStage, windowShot } = await vite.ssrLoadModule('/tests/support/stage-shots.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');

// A small polyrhythm of bells: pivots as shares of the width, threads as
// shares of the height, as the scene is stored.
const SCENE = [
  { x: 0.18, length: 0.5, material: 4, bpm: 60, seq: 1, playing: true },
  { x: 0.34, length: 0.36, material: 1, bpm: 90, seq: 2, playing: true },
  { x: 0.5, length: 0.28, material: 2, bpm: 120, voicing: 3, seq: 3, playing: true },
  { x: 0.66, length: 0.42, material: 0, bpm: 80, seq: 4, playing: true },
  { x: 0.82, length: 0.32, material: 11, bpm: 100, seq: 5, playing: true },
];

const session = await DesktopSession.start();
try {
  await session.seedLocalStorage({
    [KEYS.scene]: JSON.stringify(SCENE),
    [KEYS.materialsOpen]: '0',
  });
  const app = session.launch();
  const id = await session.waitForWindow();
  await waitForStage(session, id);
  await session.exec('xdotool', ['windowactivate', '--sync', id]);
  await session.exec('xdotool', ['key', 'Right']);
  // Let the swings spread out from their common start.
  await sleep(2300);
  const shot = await windowShot(session, id);
  mkdirSync(dirname(out), { recursive: true });
  writeFileSync(out, toPng(shot));
  await session.exec('wmctrl', ['-c', TITLE]);
  await app.exited;
  console.log(`${out}: ${shot.width} × ${shot.height}`);
} finally {
  await session.stop();
  await vite.close();
}
