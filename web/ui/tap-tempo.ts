// Tap tempo: the tempo of the taps of the last 2.5 s. A pause of that long
// starts a new series, and three taps are needed for the first tempo.
export const TAP_WINDOW_MS = 2500;
const MIN_TAPS = 3;

export class TapTempo {
  private taps: number[] = [];

  /** Records a tap at `nowMs`; the tempo when there is one within 1..300, else null. */
  tap(nowMs: number): number | null {
    this.taps = this.taps.filter((t) => nowMs - t < TAP_WINDOW_MS);
    this.taps.push(nowMs);
    if (this.taps.length < MIN_TAPS) return null;
    const first = this.taps[0]!;
    const last = this.taps[this.taps.length - 1]!;
    // The mean of the intervals between consecutive taps.
    const mean = (last - first) / (this.taps.length - 1);
    const tempo = Math.round(60000 / mean);
    return tempo >= 1 && tempo <= 300 ? tempo : null;
  }
}
