// What listening tells the rest of the app: each of the player's strikes
// matched to a beat, and those it could not match. The timing view and the
// practice log are told these and nothing of the audio itself.

/** A strike of the player's matched to a beat. */
export interface Hit {
  /** The strike's time on the audio clock (s). */
  time: number;
  /** The number of the ball whose beat it was matched to. */
  ball: number;
  /** Strike − beat − round trip (s): negative is early, positive late. */
  deviation: number;
  /** The beat fell where the metronome was silent (a silent bar or beat). */
  silent: boolean;
}

export interface ListenEvents {
  hit: Hit;
  unmatched: { time: number };
}
