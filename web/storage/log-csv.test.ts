import { describe, expect, test } from 'vitest';
import { logCsv } from './log-csv';
import type { LogSession } from './practice-log';

const session = (more: Partial<LogSession>): LogSession => ({
  start: '2027-01-02T09:30:00.000Z',
  seconds: 600,
  scheme: null,
  hits: 0,
  meanMs: null,
  spreadMs: null,
  silentMeanMs: null,
  routine: null,
  topBpm: null,
  ...more,
});

describe('the practice log as CSV', () => {
  test('a header of the log’s fields, then a row per session, oldest first, CRLF after each', () => {
    const text = logCsv([
      session({ seconds: 90.5, scheme: 'Evening', topBpm: 104 }),
      session({
        start: '2027-01-02T10:00:00.000Z',
        hits: 120,
        meanMs: -8.5,
        spreadMs: 12.3,
        silentMeanMs: 15,
        routine: 'Warm-up',
      }),
    ]);
    expect(text).toBe(
      'start,seconds,scheme,routine,hits,meanMs,spreadMs,silentMeanMs,topBpm\r\n' +
        '2027-01-02T09:30:00.000Z,90.5,Evening,,0,,,,104\r\n' +
        '2027-01-02T10:00:00.000Z,600,,Warm-up,120,-8.5,12.3,15,\r\n',
    );
  });

  test('an empty log is the header alone', () => {
    expect(logCsv([])).toBe(
      'start,seconds,scheme,routine,hits,meanMs,spreadMs,silentMeanMs,topBpm\r\n',
    );
  });

  // The scheme's cell of one row, for names a careless writer would split,
  // run together or hand to a spreadsheet as a formula.
  test.each([
    ['a comma', 'Waltz, slow', '"Waltz, slow"'],
    ['quotes', 'The "fast" one', '"The ""fast"" one"'],
    ['a line break', 'Two\nlines', '"Two\nlines"'],
    ['a comma and quotes', '3 against 2, "tight"', '"3 against 2, ""tight"""'],
    ['a leading equals sign', '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ['a leading minus', '-2 swing', "'-2 swing"],
    ['accents and a dash', 'Canción – lenta', 'Canción – lenta'],
  ])('a scheme name with %s stays one cell: %j', (_, name, written) => {
    const row = logCsv([session({ scheme: name })]).split('\r\n')[1];
    expect(row).toBe(`2027-01-02T09:30:00.000Z,600,${written},,0,,,,`);
  });

  test('a negative deviation is a number, not a name taken for a formula', () => {
    const row = logCsv([session({ meanMs: -3, silentMeanMs: -0.5 })]).split('\r\n')[1];
    expect(row).toBe('2027-01-02T09:30:00.000Z,600,,,0,-3,,-0.5,');
  });
});
