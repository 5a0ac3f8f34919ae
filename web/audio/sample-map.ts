// The recordings that the sampled materials play, indexed by material.
// `url` is relative to the page; `root` is the pitch in Hz at which the
// recording sounds when played at its own speed, as measured from the
// recordings themselves by tools/samples/report.mjs (see the header of
// tools/make-samples.sh for what each figure is).

export interface SampleEntry {
  url: string;
  root: number;
}

export const SAMPLE_MAP: readonly (SampleEntry | null)[] = [
  { url: './samples/woodblock.wav', root: 745.68 }, // 0 Wood
  { url: './samples/bell.wav', root: 1049.08 }, // 1 Bell
  null, // 2 Glass
  { url: './samples/triangle.wav', root: 1206.08 }, // 3 Triangle
  { url: './samples/deep-bell.wav', root: 87.82 }, // 4 Deep Bell
  null, // 5 Organ
  null, // 6 Reed
  null, // 7 Strings
  { url: './samples/marimba.wav', root: 130.79 }, // 8 Marimba
  { url: './samples/cowbell.wav', root: 469.78 }, // 9 Cowbell
  { url: './samples/timpani.wav', root: 134.52 }, // 10 Timpani
  { url: './samples/gong.wav', root: 99.06 }, // 11 Gong
];
