// A ball as it is stored: independent of the window, its pivot a fraction of
// the stage width and its thread a fraction of the stage height. Optional
// fields are written only when they differ from what a ball read back
// without them gets.
import type { SceneBall } from '../storage';
import type { StageLayout } from '../stage/types';
import { angleForTempo } from '../stage/scales';
import type { Ball, BallMusic } from './ball';

// `tempo` and `angle`, when given, are stored in place of the ball's own
// (practice stores the tempos the balls had before it).
export function snapshotMusic(
  music: Readonly<BallMusic>,
  seq: number,
  layout: StageLayout,
  tempo?: { bpm: number; angle: number },
): SceneBall {
  const record: SceneBall = {
    x: music.pivot.x / layout.width,
    length: music.thread / layout.height,
    material: music.material,
  };
  if (music.note !== null) record.note = music.note;
  if (music.offsetBeats !== 0) record.offset = music.offsetBeats;
  if (music.voicing !== 0) record.voicing = music.voicing;
  record.bpm = tempo?.bpm ?? music.bpm;
  const angle = tempo?.angle ?? music.homeAngle;
  if (angle !== 0) record.angle = angle;
  record.seq = seq;
  if (music.playing) record.playing = true;
  return record;
}

export function snapshotBall(ball: Ball, layout: StageLayout): SceneBall {
  return snapshotMusic(ball.music, ball.seq, layout);
}

export function sceneSnapshot(balls: readonly Ball[], layout: StageLayout): SceneBall[] {
  return balls.map((ball) => snapshotBall(ball, layout));
}

/**
 * The scene as it is stored and saved: where practice trains a ball, the
 * tempo it had before (and that tempo's angle, on its side), so that the
 * next start, or a scheme, holds the scene as the user made it.
 */
export function storedScene(
  balls: readonly Ball[],
  layout: StageLayout,
  tempoBefore: (ball: Ball) => number | undefined = () => undefined,
): SceneBall[] {
  return balls.map((ball) => {
    const bpm = tempoBefore(ball);
    if (bpm === undefined) return snapshotBall(ball, layout);
    const side = ball.music.homeAngle < 0 ? -1 : 1;
    return snapshotMusic(ball.music, ball.seq, layout, { bpm, angle: side * angleForTempo(bpm) });
  });
}
