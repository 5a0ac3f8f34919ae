// Types of roots.mjs for the TypeScript tests that measure the recordings.
import type { Wav } from './wav.mjs';

export interface RootRule {
  file: string;
  channels: number;
  format: 'pcm16' | 'float32';
  from: number;
  length: number;
  low: number;
  high: number;
  divide: number;
  loudest?: boolean;
  playback?: boolean;
  what: string;
}

export const ROOTS: readonly RootRule[];
export function rootPartial(wav: Wav, rule: RootRule): number;
export function measureRoot(wav: Wav, rule: RootRule): number;
