// The key zones of every recorded instrument and how the root of each
// recording is measured. make-samples.sh renders one recording per zone,
// tuned to the zone's target; report.mjs measures every root from the audio
// (the stretch of the sound, the band in which the root partial is looked
// for, and what that partial is to the pitch: `divide`, the root is the
// partial's frequency divided by it) and writes the table the audio engine
// reads; the unit tests measure them the same way against that table, so a
// root entered by hand cannot drift from its recording.
import { findPeaks } from './measure-root.mjs';

// Five zones an octave apart, F#2 to F#6: every tone of the scale (C2 to C7)
// is then at most half an octave from the root of the zone that plays it, so
// the playback rate stays between 0.71 and 1.41, well inside the sample
// voice's clamp, and a recording is never stretched into another instrument.
export const ZONE_TARGETS = [92.5, 185, 369.99, 739.99, 1479.98];

// Per instrument: its file stem, the material that plays it, and how its
// root is measured. `own` is the pitch of the strike the zones are made
// from (the zones below it are that strike slowed down, so the stretch
// analysed, `length` seconds from `from`, is slowed with it); `low` and
// `high` bound the band as multiples of the zone's root (times `divide`).
export const INSTRUMENTS = [
  {
    name: 'woodblock',
    own: 745.68,
    material: 0,
    from: 0.003,
    length: 0.15,
    low: 0.6,
    high: 1.6,
    divide: 1,
    what: 'the loudest resonance of the block',
  },
  {
    name: 'bell',
    own: 1049.08,
    material: 1,
    from: 0.05,
    length: 2.0,
    low: 0.6,
    high: 1.6,
    divide: 1,
    loudest: true,
    playback: true,
    what: 'the fundamental, the loudest partial of the whole recording',
  },
  {
    name: 'triangle',
    own: 1206.08,
    material: 3,
    from: 0.01,
    length: 0.8,
    low: 0.83,
    high: 1.24,
    divide: 1,
    what: 'the lowest strong partial (the first bending mode of the rod)',
  },
  {
    name: 'deep-bell',
    own: 87.82,
    material: 4,
    from: 0.05,
    length: 3.5,
    low: 0.85,
    high: 1.14,
    divide: 2,
    what: 'half the loudest partial, which lies an octave above the strike note',
  },
  {
    name: 'marimba',
    own: 130.79,
    material: 8,
    from: 0.05,
    length: 1.4,
    low: 0.76,
    high: 1.5,
    divide: 1,
    loudest: true,
    what: 'the fundamental',
  },
  {
    name: 'cowbell',
    own: 469.78,
    material: 9,
    from: 0.002,
    length: 0.078,
    low: 0.64,
    high: 1.6,
    divide: 1,
    what: 'the loudest partial',
  },
  {
    name: 'timpani',
    own: 134.52,
    material: 10,
    from: 0.05,
    length: 2.5,
    low: 0.76,
    high: 1.19,
    divide: 1,
    what: 'the principal mode of the head, the pitch a timpani is tuned by',
  },
  {
    name: 'gong',
    own: 99,
    material: 11,
    from: 0.05,
    length: 4.0,
    low: 0.61,
    high: 1.5,
    divide: 1,
    loudest: true,
    what: 'the hum of the gong, its loudest partial',
  },
];

/** The file of an instrument's zone (0 = lowest). */
export function zoneFile(name, zone) {
  return `${name}-${zone + 1}.wav`;
}

/** An instrument's rule with its band placed around a root near `hz`. */
export function ruleAround(instrument, hz) {
  return {
    ...instrument,
    low: hz * instrument.divide * instrument.low,
    high: hz * instrument.divide * instrument.high,
  };
}

/** The rule that measures the recording of one zone of one instrument. */
export function zoneRule(instrument, zone) {
  const target = ZONE_TARGETS[zone];
  const slowed = Math.max(1, instrument.own / target);
  return {
    ...ruleAround(instrument, target),
    from: instrument.from * slowed,
    length: instrument.length * slowed,
    file: zoneFile(instrument.name, zone),
    zone,
    target,
  };
}

/** Every recording with its rule, instrument by instrument, zones low to high. */
export const ROOTS = INSTRUMENTS.flatMap((instrument) =>
  ZONE_TARGETS.map((_, zone) => zoneRule(instrument, zone)),
);

/** The frequency of a recording's root partial: the strongest peak in the rule's band. */
export function rootPartial(wav, rule) {
  return findPeaks(wav, rule).peaks[0].hz;
}

/** The root of a recording in Hz, measured as its rule says. */
export function measureRoot(wav, rule) {
  return rootPartial(wav, rule) / rule.divide;
}
