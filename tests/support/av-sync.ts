// Picture against sound, measured from outside the app: the moments at
// which a swinging ball turns at an end of its swing (from a row of pixels
// polled through the X server) against the moments its clicks arrive from
// the sound server, both on the monotonic clock (bench/av-probe.c).
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const SOURCE = fileURLToPath(new URL('../../bench/av-probe.c', import.meta.url));
export const PROBE = fileURLToPath(new URL('../../build/bench/av-probe', import.meta.url));

/** Builds the probe when it is missing or older than its source. */
export function buildProbe(): string {
  if (!existsSync(PROBE) || statSync(PROBE).mtimeMs < statSync(SOURCE).mtimeMs) {
    mkdirSync(dirname(PROBE), { recursive: true });
    execFileSync('gcc', [
      '-O2',
      '-Wall',
      '-Wextra',
      '-o',
      PROBE,
      SOURCE,
      '-lxcb',
      '-lpulse-simple',
      '-lpulse',
      '-lpthread',
    ]);
  }
  return PROBE;
}

export interface Watch {
  /** Polls of the row: time (s) and the ball's centre (px), or null when not seen. */
  polls: { t: number; x: number | null }[];
  /** Times (s) at which clicks started. */
  clicks: number[];
}

export function parseProbe(output: string): Watch {
  const polls: Watch['polls'] = [];
  const clicks: number[] = [];
  for (const line of output.split('\n')) {
    const [kind, ns, value] = line.split(' ');
    if (kind === 'x') {
      const c = Number(value);
      polls.push({ t: Number(ns) / 1e9, x: c < 0 ? null : c / 100 });
    } else if (kind === 'click') {
      clicks.push(Number(ns) / 1e9);
    }
  }
  return { polls, clicks };
}

/** Runs the probe on one row of the screen for `seconds`. */
export function watch(
  env: NodeJS.ProcessEnv,
  row: number,
  seconds: number,
  span: { x0: number; width: number },
  source = 'capture.monitor',
): Promise<Watch> {
  const probe = spawn(
    buildProbe(),
    [String(row), String(seconds), source, String(span.x0), String(span.width)],
    { env, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  let out = '';
  let err = '';
  probe.stdout.on('data', (d) => (out += String(d)));
  probe.stderr.on('data', (d) => (err += String(d)));
  return new Promise((resolve, reject) => {
    probe.on('exit', (code) =>
      code === 0 ? resolve(parseProbe(out)) : reject(new Error(`av-probe: ${code} ${err}`)),
    );
  });
}

// The swing's shape near a turn at time 0: a pendulum of amplitude `angle`
// whose beat (half its period) is `beat` seconds, seen from the side.
function swingShape(tau: number, angle: number, beat: number): number {
  return Math.sin(angle * Math.cos((Math.PI * tau) / beat));
}

// The turn's time: the shift of the swing's shape that fits the frames
// best, with the centre and the scale (and the side) free. Every frame
// within the window counts, not only the few at the turn, where the ball
// barely moves from one frame to the next.
function fitTurn(
  points: { t: number; x: number }[],
  guess: number,
  angle: number,
  beat: number,
): number {
  let best = guess;
  let bestError = Infinity;
  for (let shift = -0.025; shift <= 0.025; shift += 0.0001) {
    const at = guess + shift;
    let n = 0,
      sg = 0,
      sx = 0,
      sgg = 0,
      sgx = 0;
    for (const p of points) {
      const g = swingShape(p.t - at, angle, beat);
      n++;
      sg += g;
      sx += p.x;
      sgg += g * g;
      sgx += g * p.x;
    }
    const det = n * sgg - sg * sg;
    if (det === 0) continue;
    const scale = (n * sgx - sg * sx) / det;
    const offset = (sx - scale * sg) / n;
    let error = 0;
    for (const p of points) {
      const r = p.x - offset - scale * swingShape(p.t - at, angle, beat);
      error += r * r;
    }
    if (error < bestError) {
      bestError = error;
      best = at;
    }
  }
  return best;
}

/**
 * The moments the ball turns: every local extreme of its centre (within
 * `half` seconds), refined by fitting the swing's shape to the frames within
 * `fitHalf` seconds of it. `centre` is the x the ball hangs at, which tells
 * a swing's ends from its middle.
 */
export function turningTimes(
  polls: Watch['polls'],
  centre: number,
  swing: { angle: number; beat: number },
  half = 0.1,
  fitHalf = 0.25,
): number[] {
  // The picture changes only at frames: each frame's place counts at the
  // first poll that shows it, the moment it appeared.
  const seen: { t: number; x: number }[] = [];
  for (const p of polls) {
    if (p.x !== null && (seen.length === 0 || seen[seen.length - 1]!.x !== p.x)) {
      seen.push({ t: p.t, x: p.x });
    }
  }
  const times: number[] = [];
  for (let i = 1; i < seen.length - 1; i++) {
    const p = seen[i]!;
    const d = p.x - centre;
    if (Math.abs(d) < 20) continue;
    const side = Math.sign(d);
    // The most extreme frame within the window on its side.
    let extreme = true;
    for (let j = i - 1; j >= 0 && seen[j]!.t >= p.t - half; j--) {
      if ((seen[j]!.x - centre) * side > d * side) extreme = false;
    }
    for (let j = i + 1; j < seen.length && seen[j]!.t <= p.t + half; j++) {
      if ((seen[j]!.x - centre) * side >= d * side) extreme = false;
    }
    if (!extreme) continue;
    // Both sides of the turn must have been seen.
    const around = seen.filter((q) => Math.abs(q.t - p.t) <= fitHalf);
    if (around[0]!.t > p.t - fitHalf * 0.8 || around[around.length - 1]!.t < p.t + fitHalf * 0.8) {
      continue;
    }
    times.push(fitTurn(around, p.t, swing.angle, swing.beat));
  }
  return times;
}

export interface Offsets {
  /** Picture minus sound for each turn matched to a click, in ms: positive, the picture comes later. */
  offsets: number[];
  median: number;
  /** Standard deviation of the offsets, in ms, without the far ones. */
  spread: number;
  /** Offsets further than FAR_MS from the median: a stalled frame or a lost poll, counted apart. */
  far: number;
  /** Turns left out because the sound itself stalled or skipped just before their click. */
  afterSkip: number;
}

export const FAR_MS = 30;

/**
 * A click further than this off the beat after the one before it: the
 * sound stalled or skipped in between (under PipeWire, by 17 to 45 ms a few
 * times a minute), and the picture, which follows the audio clock, takes a
 * moment to follow. The turn at that click says nothing of the steady
 * offset, so it is counted apart.
 */
export const SKIP_MS = 5;

/** Pairs every turn with the nearest click within half a beat. */
export function offsets(turns: number[], clicks: number[], beat: number): Offsets {
  const found: number[] = [];
  let afterSkip = 0;
  for (const t of turns) {
    let best = -1;
    for (const [i, c] of clicks.entries()) {
      if (best < 0 || Math.abs(c - t) < Math.abs(clicks[best]! - t)) best = i;
    }
    if (best < 0 || Math.abs(clicks[best]! - t) >= beat / 2) continue;
    const interval = best > 0 ? clicks[best]! - clicks[best - 1]! : beat;
    if (Math.abs(interval - beat) * 1000 > SKIP_MS) {
      afterSkip++;
      continue;
    }
    found.push((t - clicks[best]!) * 1000);
  }
  const sorted = [...found].sort((a, b) => a - b);
  const median = sorted.length ? sorted[Math.floor(sorted.length / 2)]! : NaN;
  const near = found.filter((x) => Math.abs(x - median) <= FAR_MS);
  const mean = near.reduce((s, x) => s + x, 0) / near.length;
  const spread = Math.sqrt(near.reduce((s, x) => s + (x - mean) ** 2, 0) / near.length);
  return { offsets: found, median, spread, far: found.length - near.length, afterSkip };
}

/** The stored scene the measurement plays: one Wood ball at 60 BPM in the middle. */
export const AV_BPM = 60;
const AV_LENGTH = 0.3;
const AV_ANGLE = (Math.PI / 3) * Math.sqrt((AV_BPM - 1) / 299);
export const AV_SCENE = JSON.stringify([
  {
    x: 0.5,
    length: AV_LENGTH,
    material: 0,
    note: 14,
    bpm: AV_BPM,
    angle: AV_ANGLE,
    seq: 1,
    playing: true,
  },
]);

export interface WindowBox {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Watches the app's window for `seconds` and returns the offsets of picture
 * against sound. The polled row lies between the ball's height at the ends
 * of its swing and at its bottom, so that it crosses the ball all along.
 */
export async function measureOffsets(
  env: NodeJS.ProcessEnv,
  box: WindowBox,
  seconds: number,
  source = 'capture.monitor',
): Promise<Offsets & { turns: number; clicks: number; pollsPerSecond: number }> {
  const pivotY = -0.03 * box.height;
  const length = AV_LENGTH * box.height;
  const endY = pivotY + length * Math.cos(AV_ANGLE);
  const bottomY = pivotY + length;
  const row = Math.round(box.y + (endY + bottomY) / 2);
  // The probe's own recording may change how the server runs (under
  // PipeWire it shortens the graph's cycle), and the app follows: the first
  // seconds are watched but not counted.
  const settle = 3;
  const watched = await watch(env, row, seconds + settle, { x0: box.x, width: box.width }, source);
  const from = (watched.polls[0]?.t ?? 0) + settle;
  const all = turningTimes(watched.polls, box.x + box.width / 2, {
    angle: AV_ANGLE,
    beat: 60 / AV_BPM,
  });
  const turns = all.filter((t) => t >= from);
  const found = offsets(turns, watched.clicks, 60 / AV_BPM);
  return {
    ...found,
    turns: turns.length,
    clicks: watched.clicks.length,
    pollsPerSecond: watched.polls.length / seconds,
  };
}
