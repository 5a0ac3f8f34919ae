// Types of wav.mjs for the TypeScript tests that read the recordings.
export interface Wav {
  format: number;
  tag: number;
  channels: Float32Array[];
  rate: number;
  bits: number;
  frames: number;
}

export function readWav(path: string): Wav;
