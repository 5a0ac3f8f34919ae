// What Zendula costs on a desktop, beside the least a WebKitGTK program can
// be (bench/reference/reference-window.c, built here): a 1280×800 window
// with one web view showing a still page, a page with live audio, or one
// ball and thread animated on a full-window canvas; and beside the floor of
// any GTK program, the same ball and thread painted with cairo in a native
// window. All run one after the other on
// one private display with a window manager and a private sound server
// (a null sink), in the same home, after one warm-up start of each.
//
// For each: the time from launch to the page painted; the share of one
// core used by the program's processes, the X server and the sound server
// over 15 s, 3 s after the page painted (at rest, Zendula has let its sound
// device sleep by then); and the proportional memory (PSS)
// of the program's processes at the end. Figures are the mean over the
// rounds, which alternate the order; the ratios against the reference are
// what to read on a shared, noisy machine.
//
//   node bench/cost-bench.mjs [rounds]      (after `make build`)
import { rmSync } from 'node:fs';
import { swinging } from './scenes.mjs';
import { buildNative } from './native-build.mjs';
import { backgroundPainted, dockPainted } from './painted.mjs';
import { TICKS_PER_SECOND, cpuTicks, descendants, pssKb } from '../tests/support/processes.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const ROUNDS = Number(process.argv[2] ?? 2);
const REFERENCE = buildNative('reference-window', ['webkit2gtk-4.1', 'gtk+-3.0']);
const SETTLE_MS = 3000;
const MEASURE_MS = 15000;

const CASES = [
  { name: 'reference, still page', reference: 'still' },
  { name: 'reference, live audio', reference: 'audio' },
  { name: 'reference, one animated ball', reference: 'ball' },
  { name: 'native cairo window, one animated ball', reference: 'native' },
  { name: 'Zendula at rest (first start, one silent ball)', scene: null },
  { name: 'Zendula, one swinging ball', scene: swinging(1) },
  { name: 'Zendula, twelve swinging balls', scene: swinging(12) },
];

const vite = await moduleLoader();
const { DesktopSession, EXECUTABLE, TITLE, sleep, waitFor } = await vite.ssrLoadModule(
  '/tests/support/desktop.ts',
);
const xwd = await vite.ssrLoadModule('/tests/support/xwd.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { PulseServer } = await vite.ssrLoadModule('/tests/support/pulse.ts');

async function runCase(session, pulse, c) {
  const isApp = c.reference === undefined;
  if (isApp) {
    rmSync(session.storageDir, { recursive: true, force: true });
    if (c.scene) await session.seedLocalStorage({ [KEYS.scene]: c.scene });
  }
  const started = performance.now();
  const app = isApp
    ? session.launch([], pulse.clientEnv)
    : session.launch([c.reference], pulse.clientEnv, { executable: REFERENCE });
  const title = isApp ? TITLE : 'REFERENCE';
  const id = await session.waitForWindow(title, 60_000);
  const painted = isApp ? dockPainted : backgroundPainted;
  await waitFor('the page', async () => painted(await session.screenshot(id), xwd), 60_000, 20);
  const startMs = performance.now() - started;

  await sleep(SETTLE_MS);
  const servers = [session.displayServerPid, pulse.child.pid];
  const counted = () => [...descendants(app.pid), ...servers];
  const before = new Map(counted().map((pid) => [pid, cpuTicks(pid)]));
  await sleep(MEASURE_MS);
  let ticks = 0;
  for (const pid of counted()) ticks += cpuTicks(pid) - (before.get(pid) ?? 0);
  const cpu = (100 * ticks) / TICKS_PER_SECOND / (MEASURE_MS / 1000);
  const pss = descendants(app.pid).reduce((sum, pid) => sum + pssKb(pid), 0) / 1024;

  await session.exec('wmctrl', ['-i', '-c', id]).catch(() => {});
  await Promise.race([app.exited, sleep(10_000)]);
  app.kill();
  return { startMs, cpu, pss };
}

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

try {
  const session = await DesktopSession.start();
  const pulse = await PulseServer.start(session.home, session.env);
  try {
    // The first start in a fresh home builds the media framework's registry.
    for (const c of [CASES[0], CASES[4]]) await runCase(session, pulse, c);
    const results = new Map(CASES.map((c) => [c.name, []]));
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 === 0 ? CASES : [...CASES].reverse();
      for (const c of order) results.get(c.name).push(await runCase(session, pulse, c));
    }
    const figures = new Map(
      CASES.map((c) => {
        const r = results.get(c.name);
        return [
          c.name,
          {
            startMs: mean(r.map((x) => x.startMs)),
            cpu: mean(r.map((x) => x.cpu)),
            pss: mean(r.map((x) => x.pss)),
          },
        ];
      }),
    );
    for (const [name, f] of figures) {
      console.log(
        `${name}: start ${f.startMs.toFixed(0)} ms, CPU ${f.cpu.toFixed(1)} % of a core, ` +
          `PSS ${f.pss.toFixed(1)} MiB`,
      );
    }
    const at = (i) => figures.get(CASES[i].name);
    const [still, audio, ball, native, rest, one, twelve] = CASES.map((_, i) => at(i));
    const ratio = (label, a, b, goal) =>
      console.log(`${label}: ${(a / b).toFixed(2)} (goal at most ${goal})`);
    console.log(`ratios over ${ROUNDS} rounds:`);
    // At rest the sound device sleeps: the app should cost what a still page
    // costs, not what a page holding a sound stream costs.
    ratio('CPU at rest / reference with live audio', rest.cpu, audio.cpu, 1.5);
    ratio('CPU at rest / reference still page', rest.cpu, still.cpu, '-');
    console.log(
      `CPU at rest - reference still page: ${(rest.cpu - still.cpu).toFixed(2)} % of a core ` +
        `(goal at most 0.5); reference live audio - still page: ` +
        `${(audio.cpu - still.cpu).toFixed(2)} % of a core`,
    );
    // What the web engine needs for one ball and for live sound, each on a
    // bare page: what a swinging stage can hardly cost less than.
    const floor = ball.cpu + audio.cpu;
    ratio('CPU one swinging ball / (reference ball + live audio)', one.cpu, floor, 1.2);
    ratio('CPU twelve swinging balls / (reference ball + live audio)', twelve.cpu, floor, 2.5);
    ratio('CPU one swinging ball / native cairo window', one.cpu, native.cpu, '-');
    ratio('CPU reference ball / native cairo window', ball.cpu, native.cpu, '-');
    ratio('PSS at rest / reference with live audio', rest.pss, audio.pss, 1);
    ratio('start / reference with live audio', rest.startMs, audio.startMs, 1.1);
  } finally {
    await session.stop();
    await pulse.stop();
  }
} finally {
  await vite.close();
}
