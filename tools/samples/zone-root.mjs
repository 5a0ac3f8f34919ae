#!/usr/bin/env node
// Prints the root of a rendered strike, measured with its instrument's rule
// (roots.mjs) in the band around ESTIMATE_HZ, where the root is known to
// lie: make-samples.sh divides it into a zone's target to get the speed
// that tunes the strike onto the target.
//
// usage: zone-root.mjs FILE.wav INSTRUMENT ESTIMATE_HZ
import { readWav } from './wav.mjs';
import { INSTRUMENTS, measureRoot, ruleAround } from './roots.mjs';

const [file, name, estimate] = process.argv.slice(2);
const instrument = INSTRUMENTS.find((i) => i.name === name);
if (estimate === undefined || !instrument) {
  console.error('usage: zone-root.mjs FILE.wav INSTRUMENT ESTIMATE_HZ');
  process.exit(2);
}
console.log(measureRoot(readWav(file), ruleAround(instrument, Number(estimate))).toFixed(4));
