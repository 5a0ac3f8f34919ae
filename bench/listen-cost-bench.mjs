// What listening costs: the same app, one swinging ball, with "Listen to my
// playing" off and on, one after the other on one private display and one
// private PulseAudio whose microphone is a source remapped from the null
// sink's monitor (so the detector hears the clicks, as with speakers). For
// each: the share of one core used by the app's processes and the sound
// server over 15 s, from 8 s after the window appeared (the calibration's
// clicks are over by then). Rounds alternate the order; the ratio is what
// to read on a shared machine.
//
//   node bench/listen-cost-bench.mjs [rounds]      (after `make build`)
import { rmSync } from 'node:fs';
import { TICKS_PER_SECOND, cpuTicks, descendants } from '../tests/support/processes.mjs';
import { moduleLoader } from '../tests/support/sources.mjs';

const ROUNDS = Number(process.argv[2] ?? 2);
const SETTLE_MS = 8000;
const MEASURE_MS = 15000;

const SCENE = JSON.stringify([
  { x: 0.5, length: 0.3, material: 0, note: 14, bpm: 100, seq: 1, playing: true },
]);
const CASES = [
  { name: 'not listening', listen: '{"on":false,"roundTripMs":null}' },
  { name: 'listening', listen: '{"on":true,"roundTripMs":null}' },
];

const vite = await moduleLoader();
const { DesktopSession, sleep } = await vite.ssrLoadModule('/tests/support/desktop.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { PulseServer } = await vite.ssrLoadModule('/tests/support/pulse.ts');

async function runCase(session, pulse, c) {
  rmSync(session.storageDir, { recursive: true, force: true });
  await session.seedLocalStorage({ [KEYS.scene]: SCENE, [KEYS.listen]: c.listen });
  const app = session.launch([], pulse.clientEnv);
  const id = await session.waitForWindow();
  await sleep(SETTLE_MS);
  // The app's recordings of the microphone: 1 while it listens.
  const sources = await pulse.pactl('list', 'short', 'sources');
  const microphone = sources.match(/^(\d+)\tmicrophone\t/m)?.[1];
  const listening = (await pulse.pactl('list', 'short', 'source-outputs'))
    .split('\n')
    .filter((line) => line.split('\t')[1] === microphone).length;
  const counted = () => [...descendants(app.pid), pulse.child.pid];
  const before = new Map(counted().map((pid) => [pid, cpuTicks(pid)]));
  await sleep(MEASURE_MS);
  let ticks = 0;
  for (const pid of counted()) ticks += cpuTicks(pid) - (before.get(pid) ?? 0);
  await session.exec('wmctrl', ['-i', '-c', id]).catch(() => {});
  await Promise.race([app.exited, sleep(10_000)]);
  app.kill();
  return { cpu: (100 * ticks) / TICKS_PER_SECOND / (MEASURE_MS / 1000), listening };
}

const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

try {
  const session = await DesktopSession.start();
  const pulse = await PulseServer.start(session.home, session.env);
  try {
    await pulse.pactl(
      'load-module',
      'module-remap-source',
      'master=capture.monitor',
      'source_name=microphone',
    );
    await pulse.pactl('set-default-source', 'microphone');
    // The first start in a fresh home builds the media framework's registry.
    await runCase(session, pulse, CASES[0]);
    const cpu = new Map(CASES.map((c) => [c.name, []]));
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 === 0 ? CASES : [...CASES].reverse();
      for (const c of order) {
        const r = await runCase(session, pulse, c);
        const expected = c.listen.includes('true') ? 1 : 0;
        if (r.listening !== expected) throw new Error(`${c.name}: ${r.listening} recordings`);
        cpu.get(c.name).push(r.cpu);
      }
    }
    const [off, on] = CASES.map((c) => mean(cpu.get(c.name)));
    console.log(`not listening: CPU ${off.toFixed(1)} % of a core`);
    console.log(`listening:     CPU ${on.toFixed(1)} % of a core`);
    console.log(`ratio listening / not, over ${ROUNDS} rounds: ${(on / off).toFixed(2)}`);
  } finally {
    await session.stop();
    await pulse.stop();
  }
} finally {
  await vite.close();
}
