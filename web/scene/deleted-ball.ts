// A deleted ball kept for a while, so that it can be brought back as it
// was: its tempo, tone, instrument, chord, entry, place on the rail and
// place in the list, swinging if it swung.
import type { SceneBall, SetLabel } from '../storage';
import type { StageLayout } from '../stage/types';
import type { Ball } from './ball';
import { snapshotBall } from './snapshot';

export interface DeletedBall {
  record: SceneBall; // as stored, with whether it was playing
  index: number; // its place in the list, from 0: its number there
}

/** What to keep of a ball about to be deleted (its place in the list is set when it goes). */
export function keepBall(ball: Ball, layout: StageLayout): DeletedBall {
  return { record: snapshotBall(ball, layout), index: -1 };
}

/** A whole scene the user cleared, kept so that it can come back as it was. */
export interface ClearedScene {
  records: SceneBall[]; // in list order, with whether each was playing
  label: SetLabel | null; // the set or scheme it was opened as
}
