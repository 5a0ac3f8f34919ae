// Where the real app's time goes while balls swing: Zendula on a private
// desktop (1280×800, a null sink) with one and with twelve swinging
// balls, each of its processes, the X server and the sound server sampled
// by perf (software clock: this machine gives no hardware counters) for
// 10 s, and the samples split by process and by library, with the
// hottest symbols of each. Not part of `make bench`: it needs perf
// (Debian's linux-perf) and prints a profile, not figures to compare.
//
//   node bench/stage-profile.mjs [balls...]      (after `make build`)
//   ZENDULA=path/to/zendula node bench/stage-profile.mjs   (another build of it)
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { swinging } from './scenes.mjs';
import { dockPainted } from './painted.mjs';
import { descendants } from '../tests/support/processes.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const COUNTS = process.argv.slice(2).map(Number);
const SETTLE_MS = 3000;
const SECONDS = 10;
const HZ = 1999;

const vite = await moduleLoader();
const { DesktopSession, EXECUTABLE, TITLE, sleep, waitFor } = await vite.ssrLoadModule(
  '/tests/support/desktop.ts',
);
const xwd = await vite.ssrLoadModule('/tests/support/xwd.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { PulseServer } = await vite.ssrLoadModule('/tests/support/pulse.ts');

// perf report's lines "overhead samples key…", as % of one core.
function report(data, sort, limit) {
  const out = execFileSync(
    'perf',
    ['report', '-i', data, '--stdio', '-n', '--no-children', '--sort', sort],
    { maxBuffer: 256 << 20 },
  ).toString();
  return out
    .split('\n')
    .map((l) => /^\s+[\d.]+%\s+(\d+)\s+(.*)$/.exec(l))
    .filter(Boolean)
    .slice(0, limit)
    .map(
      (m) =>
        `${((100 * Number(m[1])) / HZ / SECONDS).toFixed(2).padStart(6)} %  ${m[2].trim().replace(/\s+/g, ' ')}`,
    );
}

const dir = mkdtempSync(join(tmpdir(), 'zendula-profile-'));
try {
  const session = await DesktopSession.start();
  const pulse = await PulseServer.start(session.home, session.env);
  try {
    for (const count of COUNTS.length ? COUNTS : [1, 12]) {
      rmSync(session.storageDir, { recursive: true, force: true });
      await session.seedLocalStorage({ [KEYS.scene]: swinging(count) });
      const app = session.launch([], pulse.clientEnv, {
        executable: process.env.ZENDULA ?? EXECUTABLE,
      });
      const id = await session.waitForWindow(TITLE, 60_000);
      await waitFor(
        'the page',
        async () => dockPainted(await session.screenshot(id), xwd),
        60_000,
        20,
      );
      await sleep(SETTLE_MS);
      const pids = [...descendants(app.pid), session.displayServerPid, pulse.child.pid];
      const data = join(dir, `${count}.data`);
      const perf = spawn(
        'perf',
        ['record', '-q', '-e', 'cpu-clock', '-F', String(HZ), '-o', data, '-p', pids.join(',')],
        { stdio: 'ignore' },
      );
      await sleep(SECONDS * 1000);
      perf.kill('SIGINT');
      await new Promise((done) => perf.on('exit', done));
      console.log(`=== ${count} swinging ball(s), % of one core over ${SECONDS} s`);
      const all = report(data, 'comm', 100).reduce((sum, l) => sum + parseFloat(l), 0);
      console.log(`all sampled processes: ${all.toFixed(1)} %`);
      console.log('by process:');
      for (const l of report(data, 'comm', 12)) console.log('  ' + l);
      console.log('by process and library:');
      for (const l of report(data, 'comm,dso', 20)) console.log('  ' + l);
      console.log('hottest symbols:');
      for (const l of report(data, 'comm,dso,sym', 45)) console.log('  ' + l);
      await session.exec('wmctrl', ['-i', '-c', id]).catch(() => {});
      await Promise.race([app.exited, sleep(10_000)]);
      app.kill();
    }
  } finally {
    await session.stop();
    await pulse.stop();
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
  await vite.close();
}
