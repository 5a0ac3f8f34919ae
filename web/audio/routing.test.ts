import { expect, test } from 'vitest';
import { chooseVoice, type VoiceKind } from './routing';

test.each<[string, number, boolean, VoiceKind]>([
  ['Bell once its recording is decoded', 1, true, 'sample'],
  ['Bell while loading or after a failure', 1, false, 'synth'],
  ['Gong once decoded', 11, true, 'sample'],
  ['Glass has no recording', 2, true, 'glass'],
  ['Glass before loading', 2, false, 'glass'],
  ['Organ has no recording', 5, true, 'synth'],
  ['Reed', 6, false, 'synth'],
  ['Strings', 7, true, 'synth'],
])('%s', (_name, material, decoded, voice) => {
  expect(chooseVoice(material, decoded)).toBe(voice);
});
