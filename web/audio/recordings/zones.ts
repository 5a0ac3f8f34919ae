// Which recording of an instrument plays a note: the zone whose root is
// nearest the note in log frequency, so that the playback rate, and with it
// the change of the recording's colour and length, stays as small as the
// zones allow.

/**
 * Index of the root nearest `frequency` in log frequency, among the roots
 * for which `usable` holds (by default all); -1 when there is none. Of two
 * roots equally far, the lower plays: it rings longer, never shorter.
 */
export function nearestZone(
  roots: readonly number[],
  frequency: number,
  usable: (index: number) => boolean = () => true,
): number {
  let best = -1;
  let bestDistance = Infinity;
  roots.forEach((root, index) => {
    if (!usable(index)) return;
    const distance = Math.abs(Math.log2(frequency / root));
    // Rounding must not break a tie in favour of the upper root.
    if (distance < bestDistance - 1e-12) {
      best = index;
      bestDistance = distance;
    }
  });
  return best;
}
