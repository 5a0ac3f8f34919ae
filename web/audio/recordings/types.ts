// The shape of one recorded zone, apart from the table of them: the table
// is written by a tool and imports only this, so nothing it feeds can be
// imported back into it.

/** One recording: its path relative to the page, and the pitch in Hz it sounds at its own speed. */
export interface SampleZone {
  url: string;
  root: number;
}
