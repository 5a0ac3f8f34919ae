// How long an export runs: so many bars of the lead ball, so many
// minutes, or a routine's whole length, never past an hour. A count-in
// comes before and is not part of the length.
export const MAX_EXPORT_MINUTES = 60;
export const MAX_EXPORT_SECONDS = MAX_EXPORT_MINUTES * 60;

export type ExportLength =
  | { unit: 'bars'; bars: number }
  | { unit: 'minutes'; minutes: number }
  /** A routine's, to the first beat after its last item's last bar. */
  | { unit: 'whole' };

/**
 * The length the sheet's fields ask for, or null when they ask for none:
 * bars a whole number from 1 (an hour's cap applies as it renders), minutes
 * above 0 and at most 60.
 */
export function parseLength(unit: string, value: string): ExportLength | null {
  const text = value.trim();
  if (!/^\d+([.,]\d+)?$/.test(text)) return null;
  const n = Number(text.replace(',', '.'));
  if (unit === 'bars') {
    return Number.isInteger(n) && n >= 1 ? { unit: 'bars', bars: n } : null;
  }
  if (unit === 'minutes') {
    return n > 0 && n <= MAX_EXPORT_MINUTES ? { unit: 'minutes', minutes: n } : null;
  }
  return null;
}

/**
 * Where the export ends on its clock: `leadBeat(n)` is the time of the
 * lead's n-th beat once it is known (null before), `start` where the
 * length is counted from (after a count-in), `wholeEnd` where a routine
 * ended once it has. Never past an hour after `start`; null while a length
 * in bars or a routine's is not known yet.
 */
export function exportEnd(
  length: ExportLength,
  start: number,
  measure: number,
  leadBeat: (n: number) => number | null,
  wholeEnd: number | null = null,
): number | null {
  const cap = start + MAX_EXPORT_SECONDS;
  if (length.unit === 'minutes') return Math.min(start + length.minutes * 60, cap);
  const end = length.unit === 'whole' ? wholeEnd : leadBeat(length.bars * measure);
  return end === null ? null : Math.min(end, cap);
}
