// The recordings that the sampled materials play, indexed by material: for
// each, its key zones, lowest first. `url` is relative to the page; `root`
// is the pitch in Hz at which the recording sounds when played at its own
// speed, as measured from the recording itself by tools/samples/report.mjs,
// which writes the zones of every instrument into sample-zones.ts (see the
// header of tools/make-samples.sh for how they are made).
import { RECORDED_ZONES } from './sample-zones';
import type { SampleZone } from './types';

export const SAMPLE_MAP: readonly (readonly SampleZone[] | null)[] = [
  RECORDED_ZONES.woodblock!, // 0 Wood
  RECORDED_ZONES.bell!, // 1 Bell
  null, // 2 Glass
  RECORDED_ZONES.triangle!, // 3 Triangle
  RECORDED_ZONES['deep-bell']!, // 4 Deep Bell
  null, // 5 Organ
  null, // 6 Reed
  null, // 7 Strings
  RECORDED_ZONES.marimba!, // 8 Marimba
  RECORDED_ZONES.cowbell!, // 9 Cowbell
  RECORDED_ZONES.timpani!, // 10 Timpani
  RECORDED_ZONES.gong!, // 11 Gong
];
