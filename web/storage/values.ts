// Checks and clamps for values parsed from stored JSON, which may hold
// anything: a field of the wrong JSON type counts as missing.

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === 'number' && Number.isFinite(value);
}

/** A JSON object (not an array, not null), whose fields can be looked at. */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function clamp(value: number, lo: number, hi: number): number {
  return Math.min(Math.max(value, lo), hi);
}

/**
 * Rounds to a whole number (halves upward) and raises it to at least 0.
 * Math.max also turns the −0 of Math.round(−0.4) into 0.
 */
export function wholeAtLeastZero(value: number): number {
  return Math.max(Math.round(value), 0);
}

/**
 * The parsed JSON value of a stored text, or undefined when there is no
 * text or it does not parse (JSON itself has no undefined).
 */
export function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}
