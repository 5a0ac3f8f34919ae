// Page-side helpers of the listening tests, loaded as window.mods.listen:
// a microphone's signal made of known parts, and the onset worklet run
// over it on an offline context.
import { OnsetNode } from '../../web/listen/onset-node';
import type { Strike } from '../../web/listen/strike-match';
import { RATE } from './audio-analysis';
import { seeded } from './audio-page';

export { calibrate } from '../../web/listen/calibration';
export { judgeStrike, matchWindow } from '../../web/listen/strike-match';

// What the microphone hears, built by adding parts into one buffer.
export function silence(seconds: number): Float32Array {
  return new Float32Array(Math.round(seconds * RATE));
}

// `source` heard `delay` seconds later at `gain`: the metronome through
// the room.
export function addDelayed(out: Float32Array, source: Float32Array, delay: number, gain: number) {
  const shift = Math.round(delay * RATE);
  for (let i = shift; i < out.length && i - shift < source.length; i++) {
    out[i]! += gain * source[i - shift]!;
  }
}

// Steady noise of the room, white, peak `amplitude`.
export function addNoise(out: Float32Array, amplitude: number, seed: number) {
  const r = seeded(seed);
  for (let i = 0; i < out.length; i++) out[i]! += amplitude * (2 * r() - 1);
}

// A clap: a burst of noise at full strength at once, dying in ~8 ms.
export function addClap(out: Float32Array, at: number, amplitude: number, seed: number) {
  const r = seeded(seed);
  const first = Math.round(at * RATE);
  for (let i = 0; i < 0.04 * RATE && first + i < out.length; i++) {
    out[first + i]! += amplitude * Math.exp(-i / (0.008 * RATE)) * (2 * r() - 1);
  }
}

// The strikes the onset worklet finds in `signal`, played into it from the
// start of an offline context.
export async function detect(signal: Float32Array): Promise<Strike[]> {
  const ctx = new OfflineAudioContext(1, signal.length, RATE);
  const strikes: Strike[] = [];
  const onsets = await OnsetNode.open(ctx, (s) => strikes.push(s));
  const buffer = ctx.createBuffer(1, signal.length, RATE);
  buffer.copyToChannel(signal as Float32Array<ArrayBuffer>, 0);
  const source = new AudioBufferSourceNode(ctx, { buffer });
  source.connect(onsets.node);
  source.start(0);
  await ctx.startRendering();
  await onsets.flush();
  onsets.close();
  return strikes;
}
