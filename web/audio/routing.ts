// Which voice plays a note of a material.
import { MATERIALS } from './materials';
import { SAMPLE_MAP } from './recordings/sample-map';

export type VoiceKind = 'sample' | 'glass' | 'synth';

// A recording wins once it is decoded; until then (or when it failed) a
// sampled material falls back to its synthesised row. Only the glass row is
// routed to the glass voice.
export function chooseVoice(material: number, decoded: boolean): VoiceKind {
  if (SAMPLE_MAP[material] && decoded) return 'sample';
  if (MATERIALS[material]?.glass) return 'glass';
  return 'synth';
}
