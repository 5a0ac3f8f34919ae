// The recordings of every recorded instrument, lowest zone first, each with
// the root it sounds at its own speed as measured from the recording.
// Written by tools/make-samples.sh (tools/samples/report.mjs); remake the
// recordings rather than editing it.
import type { SampleZone } from './types';

export const RECORDED_ZONES: Readonly<Record<string, readonly SampleZone[]>> = {
  woodblock: [
    { url: './samples/woodblock-1.wav', root: 93.49 },
    { url: './samples/woodblock-2.wav', root: 186.39 },
    { url: './samples/woodblock-3.wav', root: 369.71 },
    { url: './samples/woodblock-4.wav', root: 739.01 },
    { url: './samples/woodblock-5.wav', root: 1477.04 },
  ],
  bell: [
    { url: './samples/bell-1.wav', root: 92.54 },
    { url: './samples/bell-2.wav', root: 185.11 },
    { url: './samples/bell-3.wav', root: 370.24 },
    { url: './samples/bell-4.wav', root: 740.09 },
    { url: './samples/bell-5.wav', root: 1479.61 },
  ],
  triangle: [
    { url: './samples/triangle-1.wav', root: 92.51 },
    { url: './samples/triangle-2.wav', root: 185 },
    { url: './samples/triangle-3.wav', root: 370.04 },
    { url: './samples/triangle-4.wav', root: 739.99 },
    { url: './samples/triangle-5.wav', root: 1480.01 },
  ],
  'deep-bell': [
    { url: './samples/deep-bell-1.wav', root: 92.5 },
    { url: './samples/deep-bell-2.wav', root: 185 },
    { url: './samples/deep-bell-3.wav', root: 369.98 },
    { url: './samples/deep-bell-4.wav', root: 739.99 },
    { url: './samples/deep-bell-5.wav', root: 1479.98 },
  ],
  marimba: [
    { url: './samples/marimba-1.wav', root: 92.5 },
    { url: './samples/marimba-2.wav', root: 185 },
    { url: './samples/marimba-3.wav', root: 369.99 },
    { url: './samples/marimba-4.wav', root: 739.99 },
    { url: './samples/marimba-5.wav', root: 1479.98 },
  ],
  cowbell: [
    { url: './samples/cowbell-1.wav', root: 92.54 },
    { url: './samples/cowbell-2.wav', root: 185.09 },
    { url: './samples/cowbell-3.wav', root: 370.16 },
    { url: './samples/cowbell-4.wav', root: 741.68 },
    { url: './samples/cowbell-5.wav', root: 1484.99 },
  ],
  timpani: [
    { url: './samples/timpani-1.wav', root: 92.5 },
    { url: './samples/timpani-2.wav', root: 185.01 },
    { url: './samples/timpani-3.wav', root: 370.09 },
    { url: './samples/timpani-4.wav', root: 740.37 },
    { url: './samples/timpani-5.wav', root: 1480.46 },
  ],
  gong: [
    { url: './samples/gong-1.wav', root: 92.51 },
    { url: './samples/gong-2.wav', root: 184.96 },
    { url: './samples/gong-3.wav', root: 369.8 },
    { url: './samples/gong-4.wav', root: 739.69 },
    { url: './samples/gong-5.wav', root: 1479.86 },
  ],
};
