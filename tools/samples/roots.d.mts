// Types of roots.mjs for the TypeScript tests that measure the recordings.
import type { Wav } from './wav.mjs';

export interface InstrumentRule {
  name: string;
  material: number;
  own: number;
  from: number;
  length: number;
  low: number;
  high: number;
  divide: number;
  loudest?: boolean;
  playback?: boolean;
  what: string;
}

export interface RootRule extends InstrumentRule {
  file: string;
  zone: number;
  target: number;
}

export const ZONE_TARGETS: readonly number[];
export const INSTRUMENTS: readonly InstrumentRule[];
export const ROOTS: readonly RootRule[];
export function zoneFile(name: string, zone: number): string;
export function ruleAround(instrument: InstrumentRule, hz: number): InstrumentRule;
export function zoneRule(instrument: InstrumentRule, zone: number): RootRule;
export function rootPartial(wav: Wav, rule: RootRule): number;
export function measureRoot(wav: Wav, rule: RootRule): number;
