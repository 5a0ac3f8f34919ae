// Where chance comes from. What the player hears live draws from a source
// nobody listening can foresee; a render that must come out the same every
// time (a test, a file made of a routine or of random silence) hands in a
// seeded one instead, through the same `() => number` slot.

/** A draw in [0, 1), one function call per draw. */
export type RandomSource = () => number;

/** A draw in [0, 1) that nobody listening can foresee: the platform's cryptographic source. */
export function unpredictable(): number {
  const c = globalThis.crypto;
  if (c?.getRandomValues) return c.getRandomValues(new Uint32Array(1))[0]! / 2 ** 32;
  return Math.random();
}

/**
 * The same draws in [0, 1) for the same seed, on every machine: xorshift32,
 * small and fast, ample for choosing bars and shaping noise (not for
 * secrets). Seed 0, which xorshift cannot leave, is taken as 1.
 */
export function seededRandom(seed: number): RandomSource {
  let s = seed >>> 0 || 1;
  return () => {
    s ^= s << 13;
    s ^= s >>> 17;
    s ^= s << 5;
    return (s >>> 0) / 4294967296;
  };
}
