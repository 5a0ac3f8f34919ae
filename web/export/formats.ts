// What an export can be written as, one entry per file-name extension: the
// chosen file's extension picks the entry. A sound format is rendered by
// the engine and encoded by the host (host/src/sound_file.cpp keeps the
// same extensions); a format whose bytes the page makes itself is one more
// entry of its own kind.
export interface SoundFormat {
  ext: string;
  kind: 'sound';
  /** Shown in the sheet's list of formats. */
  label: string;
  /** Whether the sheet's sample size (16 or 24 bit) applies. */
  pcmBits: boolean;
}

/** A MIDI file: the page makes its bytes whole (midi-export.ts), the host writes them. */
export interface MidiFormat {
  ext: string;
  kind: 'midi';
  label: string;
  pcmBits: false;
}

export type ExportFormat = SoundFormat | MidiFormat;

export const EXPORT_FORMATS: readonly ExportFormat[] = Object.freeze([
  { ext: 'wav', kind: 'sound', label: 'WAVE', pcmBits: true },
  { ext: 'flac', kind: 'sound', label: 'FLAC', pcmBits: false },
  { ext: 'ogg', kind: 'sound', label: 'Ogg Vorbis', pcmBits: false },
  { ext: 'opus', kind: 'sound', label: 'Opus', pcmBits: false },
  { ext: 'mid', kind: 'midi', label: 'MIDI', pcmBits: false },
]);

/** Every click track is 48 kHz stereo. */
export const EXPORT_RATE = 48000;
export const EXPORT_CHANNELS = 2;

/** The entry for an extension (any case, without the dot), or null. */
export function formatForExt(ext: string): ExportFormat | null {
  const wanted = ext.toLowerCase();
  return EXPORT_FORMATS.find((f) => f.ext === wanted) ?? null;
}

/** The entry for a file name's extension, or null. */
export function formatForName(name: string): ExportFormat | null {
  const base = name.slice(name.lastIndexOf('/') + 1);
  const dot = base.lastIndexOf('.');
  return dot <= 0 ? null : formatForExt(base.slice(dot + 1));
}
