// Benchmark of the metronome core as the front-end uses it, through the
// TypeScript wrappers over the built module. Run after building the module:
//   make build/core/metronome_core_bg.wasm && node bench/core-bench.mjs
// Reports the module's size, the cost of one pointer move with the seven
// read-backs the stage makes after it, and of one steady-state poll of a
// beat schedule.
import { readFileSync, statSync } from 'node:fs';
import { moduleLoader } from '../tests/support/sources.mjs';

// The wrappers are TypeScript; Vite loads them as the front-end build sees them.
const vite = await moduleLoader();
const { instantiateCore, WasmGesture, WasmSchedule } =
  await vite.ssrLoadModule('/web/core/index.ts');
const { CORE_WASM } = await vite.ssrLoadModule('/vite.config.ts');
await vite.close();
await instantiateCore(readFileSync(CORE_WASM));

// Best of several timed rounds, in nanoseconds per iteration.
function measure(iterations, body) {
  body(iterations); // warm-up
  let best = Infinity;
  for (let round = 0; round < 15; round++) {
    const begin = process.hrtime.bigint();
    body(iterations);
    const ns = Number(process.hrtime.bigint() - begin) / iterations;
    best = Math.min(best, ns);
  }
  return best;
}

let sink = 0;

const gesture = new WasmGesture(400, 0, 300, 120, 72, 675, 900, 120, 16);
gesture.on_down(400, 300);
const onMove = measure(200_000, (n) => {
  for (let i = 0; i < n; i++) {
    sink += gesture.on_move(300 + (i & 255), 200 + (i & 127));
    sink +=
      gesture.length +
      gesture.bpm +
      gesture.angle +
      gesture.anchor_x +
      gesture.anchor_y +
      gesture.delete_proximity +
      (gesture.sounding ? 1 : 0);
  }
});
gesture.free();

// A 25 ms poll with a 0.1 s horizon at 120 BPM: a beat in one poll of 20.
const schedule = new WasmSchedule(120, 0, 4);
let clock = 0;
let beats = 0;
let calls = 0;
const poll = measure(200_000, (n) => {
  for (let i = 0; i < n; i++) {
    clock += 0.025;
    const list = schedule.beats_until(clock + 0.1);
    beats += list.length / 2;
    calls++;
  }
});
schedule.free();

const size = statSync(CORE_WASM).size;
console.log(`metronome_core_bg.wasm: ${size} bytes`);
console.log(`on_move + 7 read-backs: ${onMove.toFixed(1)} ns`);
console.log(
  `beats_until, steady state: ${poll.toFixed(1)} ns per call ` +
    `(${(beats / calls).toFixed(3)} beats per call)`,
);
if (Number.isNaN(sink)) console.log('');
