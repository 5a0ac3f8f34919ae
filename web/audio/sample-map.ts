// The recordings that the sampled materials play, indexed by material.
// `url` is relative to the page; `root` is the pitch in Hz at which the
// recording sounds when played at its own speed.

export interface SampleEntry {
  url: string;
  root: number;
}

export const SAMPLE_MAP: readonly (SampleEntry | null)[] = [
  { url: './samples/woodblock.wav', root: 523.25 }, // 0 Wood
  { url: './samples/bell.wav', root: 1046.5 }, // 1 Bell
  null, // 2 Glass
  { url: './samples/triangle.wav', root: 1046.5 }, // 3 Triangle
  { url: './samples/deep-bell.wav', root: 89.2 }, // 4 Deep Bell
  null, // 5 Organ
  null, // 6 Reed
  null, // 7 Strings
  { url: './samples/marimba.wav', root: 130.81 }, // 8 Marimba
  { url: './samples/cowbell.wav', root: 523.25 }, // 9 Cowbell
  { url: './samples/timpani.wav', root: 130.81 }, // 10 Timpani
  { url: './samples/gong.wav', root: 99 }, // 11 Gong
];
