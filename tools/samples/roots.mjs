// How the root of each recording is measured: the stretch of the sound,
// the band in which the root partial is looked for, and what the partial is
// to the pitch (`divide`: the root is the partial's frequency divided by
// it). report.mjs prints and checks these roots when the recordings are
// made; the unit tests measure them the same way against SAMPLE_MAP, so a
// root entered by hand cannot drift from its recording.
import { findPeaks } from './measure-root.mjs';

export const ROOTS = [
  {
    file: 'woodblock.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.003,
    length: 0.15,
    low: 300,
    high: 2000,
    divide: 1,
    what: 'the loudest resonance of the block',
  },
  {
    file: 'bell.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.05,
    length: 2.0,
    low: 500,
    high: 2000,
    divide: 1,
    loudest: true,
    playback: true,
    what: 'the fundamental, the loudest partial of the whole recording',
  },
  {
    file: 'triangle.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.01,
    length: 0.8,
    low: 1000,
    high: 1500,
    divide: 1,
    what: 'the lowest strong partial (the first bending mode of the rod)',
  },
  {
    file: 'deep-bell.wav',
    channels: 1,
    format: 'pcm16',
    from: 0.05,
    length: 3.5,
    low: 150,
    high: 200,
    divide: 2,
    what: 'half the loudest partial, which lies an octave above the strike note',
  },
  {
    file: 'marimba.wav',
    channels: 2,
    format: 'float32',
    from: 0.05,
    length: 1.4,
    low: 100,
    high: 200,
    divide: 1,
    loudest: true,
    what: 'the fundamental',
  },
  {
    file: 'cowbell.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.002,
    length: 0.078,
    low: 300,
    high: 1000,
    divide: 1,
    what: 'the loudest partial',
  },
  {
    file: 'timpani.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.05,
    length: 2.5,
    low: 100,
    high: 160,
    divide: 1,
    what: 'the principal mode of the head, the pitch a timpani is tuned by',
  },
  {
    file: 'gong.wav',
    channels: 2,
    format: 'pcm16',
    from: 0.05,
    length: 4.0,
    low: 60,
    high: 150,
    divide: 1,
    loudest: true,
    what: 'the hum of the gong, its loudest partial',
  },
];

/** The frequency of a recording's root partial: the strongest peak in the rule's band. */
export function rootPartial(wav, rule) {
  return findPeaks(wav, rule).peaks[0].hz;
}

/** The root of a recording in Hz, measured as its rule says. */
export function measureRoot(wav, rule) {
  return rootPartial(wav, rule) / rule.divide;
}
