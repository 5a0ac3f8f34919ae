// What the onset worklet and the page say to each other, named once for both.
export const ONSET_PROCESSOR = 'zendula-onsets';

export type OnsetMessage =
  // A strike found: its time on the audio clock (s) and its peak level.
  | { kind: 'strike'; time: number; level: number }
  // Asked of the worklet; answered after every strike found so far.
  | { kind: 'flush' }
  | { kind: 'flushed' };
