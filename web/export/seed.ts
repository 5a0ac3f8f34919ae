// The seed random silence draws from in a click track: a whole number
// from 0 to 4294967295, shown with the file made, so that the same seed
// makes the same silences again. A new one comes from the system's random
// source, as live draws do.
import { unpredictable } from '../audio/random-source';

export const MAX_SEED = 0xffffffff;

/** A seed nobody chose. */
export function newSeed(): number {
  return Math.floor(unpredictable() * (MAX_SEED + 1));
}

/** The seed a field asks for, or null for none: digits only, up to the largest. */
export function parseSeed(value: string): number | null {
  const text = value.trim();
  if (!/^\d{1,10}$/.test(text)) return null;
  const n = Number(text);
  return n <= MAX_SEED ? n : null;
}
