// Turning a starter set into the scene it opens as. The table's positions
// are nominal: the balls are ordered by tone and spaced evenly, so low tones
// (long threads) stand on the left and high tones on the right whatever the
// window, and no two threads start out on top of each other.
import type { SceneBall } from '../storage';
import { lengthFromTempo, lengthFromToneIndex, toneIndexFromLength } from '../stage/scales';
import type { StageLayout } from '../stage/types';
import type { StarterSet } from './starter-sets';

export type SetGeometry = Pick<StageLayout, 'height' | 'minLength' | 'maxLength'>;

export function setSceneBalls(set: StarterSet, layout: SetGeometry): SceneBall[] {
  const { height, minLength, maxLength } = layout;
  const records = set.balls.map((ball) => {
    const px =
      ball.note !== undefined
        ? lengthFromToneIndex(ball.note, minLength, maxLength)
        : lengthFromTempo(ball.bpm, minLength, maxLength);
    const record: SceneBall = { x: ball.x, length: px / height, material: ball.material };
    if (ball.note !== undefined) record.note = ball.note;
    if (ball.offset !== undefined) record.offset = ball.offset;
    // A set opens with its own chords (a single note where it names none),
    // whatever the chord chosen for new balls.
    record.voicing = ball.voicing ?? 0;
    record.bpm = ball.bpm;
    const tone = ball.note ?? toneIndexFromLength(px, minLength, maxLength);
    return { record, tone };
  });
  // Array sort is stable: balls of one tone keep their table order.
  records.sort((a, b) => a.tone - b.tone);
  const n = records.length;
  return records.map(({ record }, i) => ({ ...record, x: (i + 1) / (n + 1) }));
}
