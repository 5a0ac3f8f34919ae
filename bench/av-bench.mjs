// Picture against sound in the real app, measured from outside it: a row of
// the window's pixels polled through the X server a thousand times a second
// and the clicks' arrival from the sound server, on one monotonic clock
// (bench/av-probe.c). One Wood ball swings at 60 BPM; each turn of the ball
// is matched with its click, and the offset (positive: the picture comes
// later) is reported as its median and its spread (standard deviation,
// without the turns more than 30 ms from the median, which are counted),
// beside how far the picture would lead without correction: the stream's
// latency as PulseAudio reports it, or the offset of a reference build
// measured in the same run.
//
//   node bench/av-bench.mjs [runs] [--validate] [--pipewire]
//                           [--executable PATH] [--reference PATH]
//
// --validate also plays the clicks through a loopback module that holds
// them a known time, and shows the measured offset moving by that time.
// --pipewire runs PipeWire with its pulse server and session manager
// instead of PulseAudio; its pulse server reports no stream latency, so
// the uncorrected lead then comes from a reference build.
// --executable measures another build of the app (an older one, say).
// --reference measures that build too, turn about with the first, and
// reports each run's offset against the reference's.
import { moduleLoader } from '../tests/support/sources.mjs';

const vite = await moduleLoader();
const { DesktopSession, EXECUTABLE, sleep } = await vite.ssrLoadModule('/tests/support/desktop.ts');
const { PulseServer } = await vite.ssrLoadModule('/tests/support/pulse.ts');
const { PipeWireServer } = await vite.ssrLoadModule('/tests/support/pipewire.ts');
const av = await vite.ssrLoadModule('/tests/support/av-sync.ts');
const { KEYS } = await vite.ssrLoadModule('/web/storage/stored.ts');
const { parseSinkInputs } = await vite.ssrLoadModule('/tests/support/latency.ts');

const args = process.argv.slice(2);
const flag = (name) => args.includes(name);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const runs = Number(args.find((a) => /^\d+$/.test(a)) ?? 3);
const executable = option('--executable') ?? EXECUTABLE;
const reference = option('--reference');
const SoundServer = flag('--pipewire') ? PipeWireServer : PulseServer;
const SECONDS = 20;
const LOOPBACK_MS = 100;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

// The app's stream latency (buffer + sink) as the server reports it, median of a few looks.
async function serverLatency(pulse) {
  const looks = [];
  for (let i = 0; i < 5; i++) {
    const streams = parseSinkInputs(await pulse.pactl('list', 'sink-inputs'));
    // The app's is the one stream that a process opened (the loopback's is the server's own).
    const app = streams.find((s) => s.pid !== null);
    if (app) looks.push(app.latencyUsec / 1000);
    await sleep(200);
  }
  return median(looks);
}

async function run(validate, program = executable) {
  const session = await DesktopSession.start();
  const pulse = await SoundServer.start(session.home, session.env);
  try {
    await session.seedLocalStorage({ [KEYS.scene]: av.AV_SCENE });
    session.launch([], pulse.clientEnv, { executable: program });
    const id = await session.waitForWindow();
    const env = { ...session.env, ...pulse.clientEnv };
    if (validate) {
      await pulse.pactl('load-module', 'module-null-sink', 'sink_name=delayed');
      await pulse.pactl(
        'load-module',
        'module-loopback',
        'source=capture.monitor',
        'sink=delayed',
        `latency_msec=${LOOPBACK_MS}`,
      );
    }
    // The first beats of a sound device that has just opened may settle.
    await sleep(5000);
    const box = await session.geometry(id);
    const latency = await serverLatency(pulse);
    const direct = await av.measureOffsets(env, box, SECONDS);
    const delayed = validate ? await av.measureOffsets(env, box, SECONDS, 'delayed.monitor') : null;
    return { latency, direct, delayed };
  } finally {
    await session.stop();
    await pulse.stop();
  }
}

const results = [];
for (let i = 0; i < runs; i++) {
  const ref = reference ? await run(false, reference) : null;
  results.push({ ...(await run(false)), ref });
}
const describe = (d) =>
  `offset median ${ms(d.median)}, spread ${ms(d.spread)} over ${d.offsets.length} turns ` +
  `(${d.far} far off, ${d.afterSkip} after a skip of the sound, ${Math.round(d.pollsPerSecond)} polls/s)`;
const server = flag('--pipewire') ? 'PipeWire' : 'PulseAudio';
console.log(`picture against sound under ${server}, ${runs} runs of ${SECONDS} s (${executable}):`);
for (const r of results) {
  const d = r.direct;
  // PipeWire's pulse server reports 0 for the stream's latency.
  const lead =
    r.latency > 0
      ? `; stream latency ${ms(r.latency)}; |offset| / latency ${(Math.abs(d.median) / r.latency).toFixed(3)}`
      : '';
  console.log(`  ${describe(d)}${lead}`);
  if (r.ref) {
    console.log(
      `    reference ${describe(r.ref.direct)}; |offset| / reference's ` +
        `${(Math.abs(d.median) / Math.abs(r.ref.direct.median)).toFixed(3)}`,
    );
  }
}
if (flag('--validate')) {
  const r = await run(true);
  const shift = r.delayed.median - r.direct.median;
  console.log(
    `validation: a loopback asked for ${LOOPBACK_MS} ms moves the offset from ` +
      `${ms(r.direct.median)} to ${ms(r.delayed.median)}: by ${ms(-shift)} ` +
      `(ratio ${(-shift / LOOPBACK_MS).toFixed(3)})`,
  );
}
await vite.close();
