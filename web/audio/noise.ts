// The short noise burst behind every strike, shared by all notes.

export const NOISE_SECONDS = 0.01;

export function noiseFrames(sampleRate: number): number {
  return Math.ceil(sampleRate * NOISE_SECONDS);
}

// Uniform noise in -1..1 under a cubic fade-out, so the burst dies away
// instead of ending on a step.
export function fillStrikeNoise(data: Float32Array, random: () => number): void {
  const n = data.length;
  for (let i = 0; i < n; i++) data[i] = (random() * 2 - 1) * (1 - i / n) ** 3;
}

export function createNoise(ctx: BaseAudioContext, random: () => number): AudioBuffer {
  const buffer = ctx.createBuffer(1, noiseFrames(ctx.sampleRate), ctx.sampleRate);
  fillStrikeNoise(buffer.getChannelData(0), random);
  return buffer;
}
