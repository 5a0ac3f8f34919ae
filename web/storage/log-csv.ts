// The practice log as a CSV file, for a spreadsheet or a script: one row
// per session, oldest first, under a header of the stored fields' names.
// Written by RFC 4180 (CRLF rows, a field with a comma, a quote or a line
// break quoted, quotes doubled), so that a scheme called `Waltz, "slow"`
// stays one cell. A field that is null in the log is left empty.
import type { LogSession } from './practice-log';

/** The columns, in their order; the header names them as the log does. */
export const LOG_CSV_COLUMNS = [
  'start',
  'seconds',
  'scheme',
  'routine',
  'hits',
  'meanMs',
  'spreadMs',
  'silentMeanMs',
  'topBpm',
] as const satisfies readonly (keyof LogSession)[];

const NEEDS_QUOTES = /[",\r\n]/;
// A spreadsheet takes a cell beginning with one of these for a formula and
// runs it; a name that begins so is kept as text by a leading apostrophe,
// which the spreadsheet shows no more than it would for a typed one.
const FORMULA_START = /^[=+\-@\t\r]/;

/** One cell's text. Names are the user's own words, numbers as they are kept. */
function cell(value: string | number | null, isName: boolean): string {
  if (value === null) return '';
  let written = String(value);
  if (isName && FORMULA_START.test(written)) written = `'${written}`;
  return NEEDS_QUOTES.test(written) ? `"${written.replace(/"/g, '""')}"` : written;
}

/** The file's text: the header and a row per session, each ended by CRLF. */
export function logCsv(sessions: readonly LogSession[]): string {
  const rows = [LOG_CSV_COLUMNS.join(',')];
  for (const session of sessions) {
    rows.push(
      LOG_CSV_COLUMNS.map((column) =>
        cell(session[column], column === 'scheme' || column === 'routine'),
      ).join(','),
    );
  }
  return rows.map((row) => `${row}\r\n`).join('');
}
