// Keeping the stage and its stored scene in step, and the pendulums apart:
// loading a scene, clearing, spacing the pivots and the window resize.
import { clampMaterial } from '../audio/clamps';
import type { SceneBall } from '../storage';
import type { Ball } from './ball';
import { MAX_BALLS, type StageController } from './controller';
import { lengthFromToneIndex, toneIndexFromLength } from './scales';
import { evenPositions, spreadPivots } from './spacing';

// Replaces every ball by the list. Only the balls stored as playing start,
// unless `startAll` (a set or scheme being opened) starts them all.
export function applyScene(
  stage: StageController,
  list: readonly SceneBall[],
  startAll = true,
): void {
  const playing = placeScene(stage, list);
  for (const ball of startAll ? [...stage.balls] : playing) stage.startBall(ball);
  stage.commitScene();
}

// Starts the balls a stored scene holds as playing, some time after they
// were placed: those the player has meanwhile taken, deleted or started
// are left as they are now. The scene is stored only from here, so that
// until then it still says which balls play.
export function startPlaced(stage: StageController, balls: readonly Ball[]): void {
  for (const ball of balls) {
    const untouched =
      stage.balls.includes(ball) && !ball.sounding && !ball.dragging && !ball.returning;
    if (untouched) stage.startBall(ball);
  }
  stage.commitScene();
}

// Replaces every ball by the list, spaced on the rail, and starts none of
// them; returns the balls stored as playing, for the caller to start.
export function placeScene(stage: StageController, list: readonly SceneBall[]): Ball[] {
  for (const ball of [...stage.balls]) stage.deleteBall(ball);
  const playing: Ball[] = [];
  for (const entry of list.slice(0, MAX_BALLS)) {
    const ball = ballFromRecord(stage, entry);
    stage.balls.push(ball);
    if (entry.playing === true) playing.push(ball);
  }
  spaceBalls(stage);
  return playing;
}

// A new ball (not yet in the list, not started) as a stored record has it,
// on the rail of the current window.
export function ballFromRecord(stage: StageController, entry: SceneBall): Ball {
  const { width, height, ballRadius } = stage.layout;
  const x = Math.min(Math.max(entry.x * width, ballRadius), width - ballRadius);
  const ball = stage.createBall(
    x,
    entry.length * height,
    clampMaterial(entry.material),
    entry.note,
    entry.offset,
    entry.voicing,
  );
  if (entry.bpm !== undefined) ball.gesture.set_tempo(entry.bpm);
  if (entry.angle !== undefined) ball.gesture.set_angle(entry.angle);
  stage.syncBall(ball);
  // Sequence numbers stay unique and growing across loads.
  if (entry.seq !== undefined && entry.seq >= stage.nextSeq) {
    ball.seq = entry.seq;
    stage.nextSeq = entry.seq + 1;
  }
  return ball;
}

// Clearing also forgets which set or scheme was opened.
export function clearStage(stage: StageController): void {
  for (const ball of [...stage.balls]) stage.deleteBall(ball);
  stage.setLabel = null;
  stage.hooks.updateSetName?.();
  stage.commitScene();
}

// Moves a ball's pivot and thread, keeping its tempo and angle. A sounding
// ball keeps its motion and schedule: neither the pivot nor the thread
// length enters its tempo, beat grid or accents, and its tone was kept by
// the caller, so it swings on without a restart or an extra beat.
function movePivot(stage: StageController, ball: Ball, x: number, length: number): void {
  const { bpm, homeAngle, sounding } = ball;
  stage.rebuildGesture(ball, x, length);
  ball.gesture.set_tempo(bpm);
  ball.gesture.set_angle(homeAngle);
  if (sounding) ball.gesture.start();
  stage.syncBall(ball);
}

// Keeps the pivots of the balls not being held two radii apart and on the rail.
export function spaceBalls(stage: StageController): void {
  const free = stage.balls.filter((b) => !b.dragging).sort((a, b) => a.pivot.x - b.pivot.x);
  const { ballRadius, width } = stage.layout;
  const placed = spreadPivots(
    free.map((b) => b.pivot.x),
    ballRadius,
    width,
  );
  free.forEach((ball, i) => {
    const c = placed[i]!;
    if (Math.abs(c - ball.pivot.x) > 0.5) movePivot(stage, ball, c, ball.thread);
  });
}

// A new window size: the balls not being held spread evenly in their old
// left-to-right order, each keeping its tone at the new thread lengths.
export function relayoutStage(stage: StageController, width: number, height: number): void {
  const old = stage.layout;
  const layout = stage.resize(width, height);
  const free = stage.balls
    .filter((b) => !b.dragging)
    .sort((a, b) => a.pivot.x / old.width - b.pivot.x / old.width);
  const xs = evenPositions(free.length, layout.width);
  free.forEach((ball, i) => {
    const tone = ball.note ?? toneIndexFromLength(ball.thread, old.minLength, old.maxLength);
    movePivot(stage, ball, xs[i]!, lengthFromToneIndex(tone, layout.minLength, layout.maxLength));
  });
  spaceBalls(stage);
}
