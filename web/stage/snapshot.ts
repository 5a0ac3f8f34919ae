// A ball as it is stored: independent of the window, its pivot a fraction of
// the stage width and its thread a fraction of the stage height. Optional
// fields are written only when they differ from what a new ball would get.
import type { SceneBall } from '../storage';
import type { Ball } from './ball';
import type { StageLayout } from './types';

export function snapshotBall(ball: Ball, layout: StageLayout): SceneBall {
  const record: SceneBall = {
    x: ball.pivot.x / layout.width,
    length: ball.thread / layout.height,
    material: ball.material,
  };
  if (ball.note !== null) record.note = ball.note;
  if (ball.offsetBeats !== 0) record.offset = ball.offsetBeats;
  if (ball.voicing !== 0) record.voicing = ball.voicing;
  record.bpm = ball.bpm;
  if (ball.homeAngle !== 0) record.angle = ball.homeAngle;
  record.seq = ball.seq;
  if (ball.sounding) record.playing = true;
  return record;
}

export function sceneSnapshot(balls: readonly Ball[], layout: StageLayout): SceneBall[] {
  return balls.map((ball) => snapshotBall(ball, layout));
}
