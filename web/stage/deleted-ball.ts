// A deleted ball kept for a while, so that it can be brought back as it
// was: its tempo, tone, instrument, chord, entry, place on the rail and
// place in the list, swinging if it swung.
import type { SceneBall } from '../storage';
import type { Ball } from './ball';
import { MAX_BALLS, type StageController } from './controller';
import { ballFromRecord, spaceBalls } from './scene-ops';
import { snapshotBall } from './snapshot';

export interface DeletedBall {
  record: SceneBall; // as stored, with whether it was playing
  index: number; // its place in the list, from 0: its number there
}

/** What to keep of a ball about to be deleted. */
export function keepBall(stage: StageController, ball: Ball): DeletedBall {
  return { record: snapshotBall(ball, stage.layout), index: stage.balls.indexOf(ball) };
}

/**
 * Puts a deleted ball back at its place in the list and on the rail (moving
 * aside a ball that has taken it since), restarts it if it was playing (on
 * the next beat of the lead ball, so it rejoins the grid), selects it and
 * stores the scene. It comes back with a new sequence
 * number, as every new ball does. Null when the stage is full.
 */
export function restoreBall(stage: StageController, kept: DeletedBall): Ball | null {
  if (stage.balls.length >= MAX_BALLS) return null;
  const { seq: _old, ...record } = kept.record;
  const ball = ballFromRecord(stage, record);
  stage.balls.splice(Math.max(0, Math.min(kept.index, stage.balls.length)), 0, ball);
  spaceBalls(stage);
  if (record.playing === true) stage.startBall(ball, stage.nextLeadBeat() ?? undefined);
  stage.select(ball);
  stage.commitScene();
  return ball;
}
