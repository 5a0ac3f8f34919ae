// Index sanitisers shared by the audio engine, the stage and the stored
// settings: every material or chord index that enters the program from a
// pointer, an editor, a starter set or storage passes through one of these,
// so the voice tables below can always be indexed without a check.

/** Number of instruments (material indices 0..11). */
export const MATERIAL_COUNT = 12;

/**
 * Chord table, indexed by voicing index: the semitone offsets above the
 * ball's tone that sound together on every beat. Single, Octave, Power,
 * Major, Minor, Sus4.
 */
export const VOICINGS: readonly (readonly number[])[] = Object.freeze([
  Object.freeze([0]),
  Object.freeze([0, 12]),
  Object.freeze([0, 7, 12]),
  Object.freeze([0, 4, 7]),
  Object.freeze([0, 3, 7]),
  Object.freeze([0, 5, 7]),
]);

// Math.round rounds halves towards +∞ (2.5 → 3, −2.5 → −2), which is the
// rounding used for every index in the program.
function clampIndex(value: unknown, count: number): number {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  return Math.min(Math.max(Math.round(value), 0), count - 1);
}

/** A material index 0..11; anything that is not a finite number gives 0 (Wood). */
export function clampMaterial(value: unknown): number {
  return clampIndex(value, MATERIAL_COUNT);
}

/** A voicing index 0..5; anything that is not a finite number gives 0 (Single). */
export function clampVoicing(value: unknown): number {
  return clampIndex(value, VOICINGS.length);
}
